/*
 * Writes JSON text by hand. append_string quotes a string and escapes the quote, the backslash and
 * control bytes. string_text returns that as a new string, and byte_array_text writes bytes as a
 * compact array of decimal numbers.
 */
#include "core/json_text.h"

#include <array>

namespace qw::json {

void append_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.reserve(out.size() + text.size() + 2);
  out.push_back('"');
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 0xF]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

std::string string_text(std::string_view text) {
  std::string out;
  append_string(out, text);
  return out;
}

std::string byte_array_text(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 4 + 2);
  out.push_back('[');
  bool first = true;
  for (std::uint8_t b : bytes) {
    if (!first) out.push_back(',');
    first = false;
    // Digits carry no leading zeros: 205 writes '2', '0', '5' and 7 writes only '7'. An empty span
    // yields "[]".
    if (b >= 100) out.push_back(static_cast<char>('0' + b / 100));
    if (b >= 10) out.push_back(static_cast<char>('0' + (b / 10) % 10));
    out.push_back(static_cast<char>('0' + b % 10));
  }
  out.push_back(']');
  return out;
}

}  // namespace qw::json
