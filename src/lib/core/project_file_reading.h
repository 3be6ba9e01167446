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

// The refusal of a read whose root is no longer the folder object the run listed.
inline constexpr const char* root_replaced_text = "The project folder was moved or replaced during the run: ";

// `raw_path`, where given, names the file instead of `path` (a listing record's stored
// bytes, for a name that is not UTF-8), and the texts of refusals quote it, each byte
// that is not UTF-8 shown as U+FFFD. `root_identity`, where given, is the identity
// the run's listing gave for its root (see posix/project_file_reading.h's
// open_run_root); `max_file_size` is the run's bound on a file's size.
Result<std::vector<std::uint8_t>> read_project_file(const std::string& root, const std::string& path,
                                                    const std::optional<std::string>& raw_path = std::nullopt,
                                                    const std::optional<std::string>& root_identity = std::nullopt,
                                                    const std::optional<std::uint64_t>& max_file_size = std::nullopt);

}  // namespace qw
