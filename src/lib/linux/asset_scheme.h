#pragma once
// Serves the compiled-in front end to the web view from quirewise://app/.

#include <webkit2/webkit2.h>

#include "core/asset_table.h"

namespace qw::linux_host {

// Registers the scheme (secure, CORS-enabled) on `context`; `assets` must outlive it.
void register_asset_scheme(WebKitWebContext* context, const AssetTable& assets);

}  // namespace qw::linux_host
