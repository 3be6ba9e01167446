#pragma once
// Compact JSON text as the page expects it on the command bridge: no white space,
// only the mandatory escapes (lower-case hex), "/" and non-ASCII bytes unchanged.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qw::json {

// Appends `text` as a JSON string (with its quotation marks) to `out`.
void append_string(std::string& out, std::string_view text);

std::string string_text(std::string_view text);

inline constexpr std::string_view null_text = "null";

// "[1,2,3]" — each byte as a decimal number, no white space.
std::string byte_array_text(std::span<const std::uint8_t> bytes);

}  // namespace qw::json
