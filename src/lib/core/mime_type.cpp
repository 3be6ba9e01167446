/*
 * Picks a Content-Type by comparing the last dot-suffix of a path's final component with a fixed
 * table of six extensions.
 */
#include "core/mime_type.h"

#include <array>
#include <utility>

namespace qw {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> mime_types = {{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript"},
    {".css", "text/css"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".otf", "font/otf"},
}};

}  // namespace

std::string_view mime_type_for_path(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  // A dot at position 0 marks a hidden name, not an extension, so ".png" gets the fallback. The
  // match is case-sensitive, so "A.PNG" gets the fallback too.
  if (dot != std::string_view::npos && dot != 0) {
    const std::string_view extension = name.substr(dot);
    for (const auto& [known, type] : mime_types) {
      if (extension == known) return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace qw
