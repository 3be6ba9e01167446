#pragma once
// The largest file that read_project_file hands over. The bridge carries a reply of up
// to about 2^30 characters: a 1023 MiB all-ASCII file still arrives as its text, a
// 767 MiB file of other bytes as base64, while 1 GiB and 769 MiB arrive as nothing.
// A reply near that edge also holds several GB between host and web process, so the
// bound stays well inside it.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qw {

inline constexpr std::uint64_t max_readable_file_bytes = std::uint64_t{512} << 20;
inline constexpr const char* file_too_large_text = "File is too large to read: ";

// The bound a read is held to: the run's own file size bound where the call gives one,
// never more than max_readable_file_bytes.
inline std::uint64_t readable_bound(const std::optional<std::uint64_t>& run_bound) {
  return run_bound && *run_bound < max_readable_file_bytes ? *run_bound : max_readable_file_bytes;
}

// The refusal of a file whose fstat `info` shows more than `bound`; nothing for a file
// that can be carried.
inline std::optional<std::string> oversized_file_refusal(const struct stat& info, std::string_view path,
                                                         std::uint64_t bound = max_readable_file_bytes) {
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size <= bound) return std::nullopt;
  return std::string(file_too_large_text) + std::string(path) + " (" + std::to_string(size) +
         " bytes, more than the " + std::to_string(bound) + " that can be read)";
}

}  // namespace qw
