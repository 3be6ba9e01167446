#pragma once
// Canonical paths: what the kernel reports for an opened object, links resolved.

#include <string>
#include <string_view>

#include "core/file_descriptor.h"
#include "core/host_error.h"

namespace qw {

// The text for a path that holds a NUL byte; such a path never reaches the system.
inline constexpr std::string_view nul_in_path_text = "strings passed to WinAPI cannot contain NULs";

bool holds_nul(std::string_view path);

// The path of the object behind `fd`, which was opened as `opened_path`. Read from
// /proc/self/fd; where that is unavailable, realpath of the opened path.
Result<std::string> canonical_path_of(const FileDescriptor& fd, const std::string& opened_path);

struct OpenedCanonical {
  FileDescriptor fd;  // an O_PATH descriptor of the object itself
  std::string path;
};

// Opens `path` (links followed) without reading it and returns its canonical path.
Result<OpenedCanonical> open_canonical(const std::string& path);

}  // namespace qw
