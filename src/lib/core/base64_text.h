#pragma once
// Base64 text of bytes (the standard alphabet, "=" padding), written for speed: whole
// files cross to the page in this form, and names that are not UTF-8 both ways.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qw {

std::string base64_text(std::span<const std::uint8_t> bytes);

// The bytes of base64 text in exactly the form base64_text writes (padded, nothing
// else in it); nothing for any other text.
std::optional<std::string> base64_bytes(std::string_view text);

}  // namespace qw
