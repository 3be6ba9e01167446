/*
 * Encodes bytes as padded standard base64 and decodes only text of exactly that form. Encoding
 * splits each whole three-byte group into two 12-bit halves and looks each half up in a
 * precomputed table of character pairs. It then writes the one or two leftover bytes by hand over
 * a string already filled with '='. Decoding maps each character through a 256-entry table in
 * which -1 marks anything outside the alphabet.
 */
#include "core/base64_text.h"

#include <array>

namespace qw {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit group, so that three bytes take two look-ups.
constexpr std::array<char, 2 * 4096> pair_table = [] {
  // Entry 2*g holds the characters for g's high and low six bits; g = 0xFFF gives "//".
  std::array<char, 2 * 4096> table{};
  for (int group = 0; group < 4096; ++group) {
    table[2 * group] = alphabet[group >> 6];
    table[2 * group + 1] = alphabet[group & 63];
  }
  return table;
}();

constexpr std::array<std::int8_t, 256> value_table = [] {
  std::array<std::int8_t, 256> table{};
  // Every byte outside the alphabet stays -1, '=' included, so the decoder rejects it.
  table.fill(-1);
  for (int value = 0; value < 64; ++value) table[static_cast<unsigned char>(alphabet[value])] = static_cast<std::int8_t>(value);
  return table;
}();

}  // namespace

std::string base64_text(std::span<const std::uint8_t> bytes) {
  // The length rounds up to whole quartets: 4 bytes give (4+2)/3*4 = 8 characters, and the last
  // two stay '='.
  std::string text((bytes.size() + 2) / 3 * 4, '=');
  char* out = text.data();
  const std::uint8_t* in = bytes.data();
  const std::size_t whole = bytes.size() / 3 * 3;
  for (std::size_t i = 0; i < whole; i += 3, out += 4) {
    const std::uint32_t triple = std::uint32_t{in[i]} << 16 | std::uint32_t{in[i + 1]} << 8 | in[i + 2];
    const char* high = &pair_table[2 * (triple >> 12)];
    const char* low = &pair_table[2 * (triple & 0xFFF)];
    out[0] = high[0];
    out[1] = high[1];
    out[2] = low[0];
    out[3] = low[1];
  }
  const std::size_t rest = bytes.size() - whole;
  if (rest > 0) {
    const std::uint32_t first = in[whole];
    const std::uint32_t second = rest == 2 ? in[whole + 1] : 0;
    out[0] = alphabet[first >> 2];
    out[1] = alphabet[(first & 3) << 4 | second >> 4];
    // One leftover byte writes two characters and leaves two '='; two leftover bytes write three
    // and leave one.
    if (rest == 2) out[2] = alphabet[(second & 15) << 2];
  }
  return text;
}

std::optional<std::string> base64_bytes(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // "=" only at the end: one for two bytes, two for one.
    const std::size_t padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    std::uint32_t group = 0;
    // A stray '=', as in "ab=c", gives a padding of 0 here and then fails the table lookup.
    for (std::size_t j = 0; j < 4 - padding; ++j) {
      const std::int8_t value = value_table[static_cast<unsigned char>(text[i + j])];
      if (value < 0) return std::nullopt;
      group |= static_cast<std::uint32_t>(value) << (18 - 6 * j);
    }
    bytes.push_back(static_cast<char>(group >> 16));
    if (padding < 2) bytes.push_back(static_cast<char>(group >> 8 & 0xFF));
    if (padding < 1) bytes.push_back(static_cast<char>(group & 0xFF));
    // Bits that the last character carries beyond the bytes must be zero, as written.
    if ((padding == 1 && (group & 0xFF)) || (padding == 2 && (group & 0xFFFF))) return std::nullopt;
  }
  return bytes;
}

}  // namespace qw
