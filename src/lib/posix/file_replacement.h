#pragma once
// Writing a document so that the earlier one survives any failure: the bytes go to a
// file in a private folder beside the target, which is then renamed over it.

#include <cstdint>
#include <span>
#include <string>

#include "core/host_error.h"
#include "posix/private_folder.h"

namespace qw {

// Creates `directory` and every missing ancestor; one that exists already is fine.
// An empty path asks for nothing.
Result<Unit> create_directory_all(const std::string& directory);

// `path` without its last component, trailing separators not counted: "a/b/" -> "a",
// "/x" -> "/", and "" for a bare name or a path with no component.
std::string parent_directory(const std::string& path);

// Whether what stands at `target` may be replaced: nothing, a symbolic link (replaced,
// not followed), or a regular file this process may write. A directory is refused as
// writing it would be ("Is a directory"), any other object with "Not a regular file: "
// and the target, a regular file without any write permission bit with "Permission
// denied" whoever runs (root included), and one this process may not write with the
// system's text, so a read-only document is refused whichever road writes it. Nothing
// is touched.
Result<Unit> check_replaceable(const std::string& target);

// The one replace step of both roads: checks the target again, gives the document
// filled in `folder` the earlier file's permission bits (and its owner, where this
// process may set it), puts it on disk and renames it over the target's name in the
// directory that `folder` was made in, through that directory's descriptor: a folder
// put in its place under its name since is never written into. `target` only names the
// target in failure texts. On any failure the document stays in the folder, whose
// removal takes it.
Result<Unit> replace_file(const PrivateFolder& folder, const std::string& target);

// Writes all of `bytes` to `fd`, or fails with the system's text.
Result<Unit> write_all(int fd, std::span<const std::uint8_t> bytes);

// Writes `bytes` to `path` through a private folder and `replace_file`; a target that
// `check_replaceable` refuses gets no private folder.
Result<Unit> write_file_replacing(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace qw
