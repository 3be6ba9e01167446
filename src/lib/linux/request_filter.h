#pragma once
// Beside the assets' Content-Security-Policy, the web view itself refuses every load
// that does not lead to the app's own scheme, whatever the page asks for.

#include <webkit2/webkit2.h>

#include <string>

namespace qw::linux_host {

// Told why the filter could not be made.
using FilterFailure = void (*)(const std::string& reason);

// Compiles the filter, adds it to the view's content manager and only then loads
// `uri`, so that no page ever runs in the view without it. The compiling runs in the
// main loop; when it fails, nothing is loaded and `failed` gets the reason.
void load_behind_request_filter(WebKitWebView* view, const std::string& uri, FilterFailure failed);

}  // namespace qw::linux_host
