#pragma once
// The one origin the window shows and the bridge answers: the app's own scheme.

#include <string>
#include <string_view>

namespace qw {

inline constexpr std::string_view app_scheme = "quirewise";
inline constexpr std::string_view app_page_prefix = "quirewise://app/";

// True only for URIs under quirewise://app/ exactly as WebKit reports them.
inline bool is_app_uri(std::string_view uri) { return uri.starts_with(app_page_prefix); }

// The address of the page at an asset path: "/index.html" → quirewise://app/index.html.
inline std::string app_uri_for_asset(std::string_view path) {
  return std::string(app_page_prefix.substr(0, app_page_prefix.size() - 1)) + std::string(path);
}

// The asset path of an app URI ("/index.html"), without query or fragment.
std::string_view app_uri_asset_path(std::string_view uri);

}  // namespace qw
