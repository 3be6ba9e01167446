#include "core/dialog_settings.h"

#include <array>
#include <cstdint>
#include <utility>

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

// Decodes one UTF-8 sequence at `text[i]`, advancing `i`. Malformed input gives a
// value that is no white space, so it makes the text non-blank.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  if (lead < 0x80) length = 1;
  else if ((lead & 0xE0) == 0xC0) length = 2;
  else if ((lead & 0xF0) == 0xE0) length = 3;
  else if ((lead & 0xF8) == 0xF0) length = 4;
  if (length == 0 || i + length > text.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (next & 0x3F);
  }
  i += length;
  return c;
}

}  // namespace

bool is_blank(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!is_white_space(next_code_point(text, i))) return false;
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
