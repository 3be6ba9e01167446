#include "core/dialog_settings.h"

#include <array>
#include <utility>

#include "core/utf8_text.h"

namespace qw::dialogs {
namespace {

// Unicode White_Space, as closed ranges of code points.
constexpr std::array<std::pair<char32_t, char32_t>, 10> white_space = {{
    {0x0009, 0x000D},
    {0x0020, 0x0020},
    {0x0085, 0x0085},
    {0x00A0, 0x00A0},
    {0x1680, 0x1680},
    {0x2000, 0x200A},
    {0x2028, 0x2029},
    {0x202F, 0x202F},
    {0x205F, 0x205F},
    {0x3000, 0x3000},
}};

bool is_white_space(char32_t c) {
  for (const auto& [first, last] : white_space) {
    if (c >= first && c <= last) return true;
  }
  return false;
}

}  // namespace

bool is_blank(std::string_view text) {
  // Stray bytes become U+FFFD, which is no white space.
  for (const char32_t c : utf8::decode(utf8::lossy(text))) {
    if (!is_white_space(c)) return false;
  }
  return true;
}

std::optional<std::string> start_folder_for(const std::optional<std::string>& default_dir) {
  if (!default_dir || is_blank(*default_dir)) return std::nullopt;
  return default_dir;
}

std::string with_default_extension(std::string path, std::string_view extension) {
  const std::size_t name_start = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  // A leading dot starts a hidden name, not an extension.
  const std::size_t dot = path.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > name_start;
  if (!has_extension) {
    path += '.';
    path += extension;
  }
  return path;
}

}  // namespace qw::dialogs
