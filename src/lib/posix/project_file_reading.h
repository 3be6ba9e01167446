#pragma once
// What read_project_file is made of on a POSIX system, for the commands that read many
// files of one root and for the printed-file check: the root held open by its
// descriptor, the path joined by name and looked up one name at a time, the bytes read
// through a descriptor.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host_error.h"
#include "core/project_file_reading.h"
#include "core/reply_forms.h"
#include "posix/canonical_path.h"
#include "posix/file_descriptor.h"
#include "posix/readable_file_size.h"
#include "posix/root_containment.h"

namespace qw {

// `path` joined to the canonical root by name: "/" separates (a backslash is part of
// a name), "." and empty components drop out, ".." removes the last name and never
// climbs above "/", and an absolute `path` replaces the root.
std::string join_project_path(std::string_view canonical_root, std::string_view path);

inline constexpr std::uint64_t no_read_limit = std::numeric_limits<std::uint64_t>::max();

// Reads to the end through `fd` into a buffer of the size fstat gave; a file that has
// grown since is read on in chunks, up to one byte past `limit`: more bytes than `limit`
// mean that the file is longer than that.
Result<std::vector<std::uint8_t>> read_to_end(const FileDescriptor& fd, std::uint64_t expected_size,
                                              std::uint64_t limit = no_read_limit);

// The root of one of a run's reads, opened afresh by its name. Where the run's listing
// gave the root's identity (`identity`, its identity_text), the name must still lead to
// that very object: one that leads elsewhere or nowhere is refused with
// root_replaced_text, for the run to stop on.
Result<OpenedCanonical> open_run_root(const std::string& root, const std::optional<std::string>& identity);

// How far one read goes: a file longer than `file_size` is refused as too large; one
// longer than `carried` (no more than file_size) but not than file_size is not carried.
struct ReadBound {
  std::uint64_t file_size = max_readable_file_bytes;
  std::uint64_t carried = max_readable_file_bytes;
};

// The same read below a root opened already: what read_project_file does once the root
// is resolved, for callers that read many files of one root.
reply::FileReading read_project_file_in(const OpenedCanonical& canonical_root, const std::string& path,
                                        const std::optional<std::string>& raw_path, ReadBound bound);

}  // namespace qw
