#pragma once
// Base64 text of bytes (the standard alphabet, "=" padding), written for speed: whole
// files cross to the page in this form.

#include <cstdint>
#include <span>
#include <string>

namespace qw {

std::string base64_text(std::span<const std::uint8_t> bytes);

}  // namespace qw
