#pragma once
// Telling files apart by what the kernel knows them by, not by their names.

#include <sys/stat.h>

#include <string>

#include "posix/file_descriptor.h"

namespace qw {

// Whether two stat results are of one file: the same device and inode.
inline bool same_object(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file's device and inode as text, "DEVICE:INODE" in decimal: an identity that crosses
// the bridge whole, where a JavaScript number would round a large inode.
inline std::string identity_text(const struct stat& info) {
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// The /proc path of `fd` itself ("/proc/self/fd/N"), which opens or stats the very object
// behind it where the system has /proc.
inline std::string proc_descriptor_path(const FileDescriptor& fd) { return "/proc/self/fd/" + std::to_string(fd.get()); }

}  // namespace qw
