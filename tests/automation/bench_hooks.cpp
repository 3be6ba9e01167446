/*
 * Byte sources for benchmarks: a size in decimal digits becomes that many bytes of a fixed
 * repeating pattern, served by the bench_bytes command as a byte array or as an asset under
 * /bench/bytes/, while bench_accept_bytes takes bytes and drops them.
 */
#include "bench_hooks.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace qw::linux_host {

namespace {

std::optional<std::size_t> parse_size(std::string_view digits) {
  std::size_t size = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
  // Rejects a non-digit tail, an empty or out-of-range number and any size over 64 << 20 =
  // 67108864 bytes.
  if (error != std::errc() || end != digits.data() + digits.size() || size > (64u << 20)) return std::nullopt;
  return size;
}

template <typename Bytes>
Bytes pattern_bytes(std::size_t size) {
  Bytes bytes(size, 0);
  // Byte i is (i*31+7) mod 256: bytes 0, 1, 2 are 7, 38, 69.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<typename Bytes::value_type>((i * 31 + 7) & 0xFF);
  return bytes;
}

Result<std::vector<std::uint8_t>> bench_bytes(std::string size) {
  auto parsed = parse_size(size);
  if (!parsed) return Result<std::vector<std::uint8_t>>::failure("bad size: " + size);
  return pattern_bytes<std::vector<std::uint8_t>>(*parsed);
}

Result<Unit> bench_accept_bytes(std::vector<std::uint8_t>) { return Unit{}; }

}  // namespace

std::optional<std::string> bench_asset(std::string_view path) {
  constexpr std::string_view prefix = "/bench/bytes/";
  if (!path.starts_with(prefix)) return std::nullopt;
  auto size = parse_size(path.substr(prefix.size()));
  if (!size) return std::nullopt;
  return pattern_bytes<std::string>(*size);
}

std::span<const CommandRow> bench_commands() {
  static const std::vector<CommandRow> rows = {
      inline_command<bench_bytes, reply::byte_array_reply, arg::String<"size">>("bench_bytes"),
      inline_command<bench_accept_bytes, reply::null_reply, arg::Bytes<"bytes">>("bench_accept_bytes"),
  };
  return rows;
}

}  // namespace qw::linux_host
