/*
 * Returns "." plus the lower-cased text after a name's last dot, or empty for a dotless name, a
 * leading-dot name or "..".
 */
#include "core/file_extension.h"

#include "core/unicode_lower_case.h"

namespace qw {

std::string file_extension(std::string_view name) {
  if (name.empty() || name == "..") return {};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return "." + lower_case_full(name.substr(dot + 1));
}

}  // namespace qw
