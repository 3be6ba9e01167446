#include "core/base64_text.h"

#include <array>

namespace qw {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit group, so that three bytes take two look-ups.
constexpr std::array<char, 2 * 4096> pair_table = [] {
  std::array<char, 2 * 4096> table{};
  for (int group = 0; group < 4096; ++group) {
    table[2 * group] = alphabet[group >> 6];
    table[2 * group + 1] = alphabet[group & 63];
  }
  return table;
}();

}  // namespace

std::string base64_text(std::span<const std::uint8_t> bytes) {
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
    if (rest == 2) out[2] = alphabet[(second & 15) << 2];
  }
  return text;
}

}  // namespace qw
