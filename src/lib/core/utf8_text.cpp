/*
 * Converts between raw bytes and UTF-8 text. lossy walks the bytes one sequence at a time through
 * sequence_length, copying each well-formed sequence and writing one replacement for each
 * ill-formed run; decode and append turn valid text into code points and back without checking it.
 */
#include "core/utf8_text.h"

#include <cstddef>

namespace qw::utf8 {

namespace {

// What lossy appends in place of each ill-formed run.
constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `i` (1 to 4), or 0 when it is ill-formed;
// `bad_length` then holds how many bytes the one U+FFFD replaces.
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& bad_length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  bad_length = 1;
  if (lead < 0x80) return 1;
  std::size_t length;
  // The second byte's range is narrowed for E0, ED, F0 and F4, so overlong forms, surrogates and
  // values past U+10FFFF fail here. Example: for E0 80, the 80 is below A0, so bad_length stays 1,
  // and E0 and then 80 each get their own replacement.
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= s.size()) return 0;
    const unsigned char c = byte(i + k);
    const bool fits = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
    if (!fits) return 0;
    // Counts the bytes that fit so far. For E2 82 at the end of the input, this sets 2 and then
    // fails on the missing third byte, so one replacement covers both bytes.
    bad_length = k + 1;
  }
  return length;
}

}  // namespace

std::string lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t bad_length;
    const std::size_t length = sequence_length(bytes, i, bad_length);
    if (length == 0) {
      out += replacement;
      i += bad_length;
    } else {
      out.append(bytes, i, length);
      i += length;
    }
  }
  return out;
}

std::vector<char32_t> decode(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    // The length comes from the lead byte alone. The inner loop stops at the end of the text, so a
    // truncated last sequence reads no further.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; k < length && i + k < s.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += length;
  }
  return out;
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // Example: U+00E9 gives C3 then A9; the bits above the low six go into the lead byte and the
    // low six into the continuation byte.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace qw::utf8
