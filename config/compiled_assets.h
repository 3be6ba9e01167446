#pragma once
// Constants of the build: the front end's files (generated from the built front end by
// tools/embed-assets.mjs) and the window icon.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/asset_table.h"

namespace qw::config {

std::span<const Asset> compiled_assets();
std::span<const std::string_view> compiled_script_hashes();
std::span<const std::uint8_t> compiled_window_icon_png();

// The asset table as start-up hands it to create_application_context.
AssetTable compiled_asset_table();

}  // namespace qw::config
