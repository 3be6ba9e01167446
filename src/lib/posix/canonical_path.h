#pragma once
// Canonical paths: what the kernel reports for an opened object, links resolved.

#include <optional>
#include <string>
#include <string_view>

#include "core/host_error.h"
#include "posix/file_descriptor.h"

namespace qw {

// The text for a path that holds a NUL byte; such a path never reaches the system.
inline constexpr std::string_view nul_in_path_text = "strings passed to WinAPI cannot contain NULs";

bool holds_nul(std::string_view path);

// The path the kernel gives for the object behind `fd` (from /proc/self/fd), or nothing
// where it gives none: no /proc here, or an object no longer reachable by a path.
std::optional<std::string> descriptor_path(const FileDescriptor& fd);

// The path of the object behind `fd`, which was opened as `opened_path`: its descriptor
// path, else realpath of the opened path. Good for naming a root, never for deciding
// what may be read, as the path is looked up again.
Result<std::string> canonical_path_of(const FileDescriptor& fd, const std::string& opened_path);

struct OpenedCanonical {
  FileDescriptor fd;  // an O_PATH descriptor of the object itself
  std::string path;
};

// Opens `path` (links followed) without reading it and returns its canonical path.
Result<OpenedCanonical> open_canonical(const std::string& path);

}  // namespace qw
