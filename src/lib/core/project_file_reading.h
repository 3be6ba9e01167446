#pragma once
// read_project_file: the bytes of one file, only when the object it names lies inside
// the canonical project root; nothing outside the root is ever opened for reading.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/host_error.h"

namespace qw {

inline constexpr const char* outside_root_text = "Path is outside the project root: ";

// `raw_path`, where given, names the file instead of `path` (a listing record's stored
// bytes, for a name that is not UTF-8), and the texts of refusals quote it, each byte
// that is not UTF-8 shown as U+FFFD.
Result<std::vector<std::uint8_t>> read_project_file(const std::string& root, const std::string& path,
                                                    const std::optional<std::string>& raw_path = std::nullopt);

}  // namespace qw
