#include "core/app_origin.h"

namespace qw {

std::string_view app_uri_asset_path(std::string_view uri) {
  if (!is_app_uri(uri)) return {};
  std::string_view path = uri.substr(app_page_prefix.size() - 1);
  return path.substr(0, path.find_first_of("?#"));
}

}  // namespace qw
