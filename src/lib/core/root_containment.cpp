#include "core/root_containment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

namespace {

bool same_object(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

Result<bool> climbs_to_root(const FileDescriptor& root, const FileDescriptor& directory) {
  struct stat root_info {};
  if (::fstat(root.get(), &root_info) != 0) return Result<bool>::failure(last_os_error_text());
  FileDescriptor current(::fcntl(directory.get(), F_DUPFD_CLOEXEC, 0));
  if (!current.valid()) return Result<bool>::failure(last_os_error_text());
  struct stat info {};
  if (::fstat(current.get(), &info) != 0) return Result<bool>::failure(last_os_error_text());
  for (;;) {
    if (same_object(info, root_info)) return true;
    FileDescriptor parent(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) return Result<bool>::failure(last_os_error_text());
    struct stat parent_info {};
    if (::fstat(parent.get(), &parent_info) != 0) return Result<bool>::failure(last_os_error_text());
    if (same_object(parent_info, info)) return false;  // the top, which is its own parent
    current = std::move(parent);
    info = parent_info;
  }
}

}  // namespace

bool is_within_root(std::string_view root, std::string_view path) {
  if (root == "/") return !path.empty() && path.front() == '/';
  if (!path.starts_with(root)) return false;
  return path.size() == root.size() || path[root.size()] == '/';
}

Result<bool> lies_within_root(const OpenedCanonical& root, const WalkedObject& walked) {
  if (auto path = descriptor_path(walked.object)) return is_within_root(root.path, *path);
  // A directory is judged by itself; anything else by the directory it was found in,
  // which a walk that ends on a non-directory always has.
  return climbs_to_root(root.fd, S_ISDIR(walked.info.st_mode) ? walked.object : walked.directory);
}

}  // namespace qw
