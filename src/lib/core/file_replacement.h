#pragma once
// Writing a document so that the earlier one survives any failure: the bytes go to a
// temporary file beside the target, which is then renamed over it.

#include <cstdint>
#include <span>
#include <string>

#include "core/host_error.h"

namespace qw {

// Creates `directory` and every missing ancestor; one that exists already is fine.
// An empty path asks for nothing.
Result<Unit> create_directory_all(const std::string& directory);

// `path` without its last component, trailing separators not counted: "a/b/" -> "a",
// "/x" -> "/", and "" for a bare name or a path with no component.
std::string parent_directory(const std::string& path);

// A fresh empty file beside `target`, opened for writing (the caller closes `fd`);
// for callers that have something else, such as the printer, fill it before
// `replace_file` moves it into place.
struct TemporaryFile {
  std::string path;
  int fd = -1;
};
Result<TemporaryFile> create_temporary_beside(const std::string& target);

// Renames `temporary` over `target` (a link at the target is replaced, not followed);
// the temporary file is removed when that fails.
Result<Unit> replace_file(const std::string& temporary, const std::string& target);

// Writes `bytes` to `path` through a temporary file. A read-only file at the target
// is refused as the system would refuse writing it, and a replaced file keeps its
// permission bits (and its owner, where this process may set it).
Result<Unit> write_file_replacing(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace qw
