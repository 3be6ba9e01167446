#pragma once
// Replacing every occurrence of one text in another.

#include <string>
#include <string_view>

namespace qw {

// `text` with each occurrence of `from` (not empty), left to right, replaced with `to`.
inline std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace qw
