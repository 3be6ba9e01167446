#pragma once
// Brotli (RFC 7932) decompression of a whole stream held in memory.

#include <cstdint>
#include <span>
#include <string>

#include "core/host_error.h"

namespace qw {

// The decompressed bytes, or a failure for a corrupt or truncated stream.
Result<std::string> brotli_decompress(std::span<const std::uint8_t> stream);

}  // namespace qw
