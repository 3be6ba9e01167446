#include "posix/root_containment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/file_identity.h"

namespace qw {

namespace {

// Whether the root is met climbing by ".." from `directory`: from the directory itself
// on, or, with `above` set, only from its parent on.
Result<bool> climbs_to_root(const FileDescriptor& root, const FileDescriptor& directory, bool above = false) {
  struct stat root_info {};
  if (::fstat(root.get(), &root_info) != 0) return Result<bool>::failure(last_os_error_text());
  FileDescriptor current(::fcntl(directory.get(), F_DUPFD_CLOEXEC, 0));
  if (!current.valid()) return Result<bool>::failure(last_os_error_text());
  struct stat info {};
  if (::fstat(current.get(), &info) != 0) return Result<bool>::failure(last_os_error_text());
  for (bool first = true;; first = false) {
    if (same_object(info, root_info) && !(above && first)) return true;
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

Result<bool> lies_within_root(const OpenedCanonical& root, const WalkedObject& walked, bool walked_from_root) {
  if (walked_from_root && walked.only_descended) return true;
  // Climbing starts in the directory the object was found in, which a walk that ends
  // on a non-directory always has, and which the walk could search: a directory that
  // cannot be searched is placed without a look inside it.
  if (!S_ISDIR(walked.info.st_mode)) return climbs_to_root(root.fd, walked.directory);
  struct stat root_info {};
  if (::fstat(root.fd.get(), &root_info) != 0) return Result<bool>::failure(last_os_error_text());
  if (same_object(walked.info, root_info)) return true;
  if (!walked.directory.valid()) return climbs_to_root(root.fd, walked.object);  // "/", where the walk began
  // Found by ".." it is the parent of that directory, by "." the directory itself, by
  // any other name a directory in it.
  return climbs_to_root(root.fd, walked.directory, walked.name == "..");
}

}  // namespace qw
