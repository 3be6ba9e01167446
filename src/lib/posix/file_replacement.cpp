#include "posix/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "posix/canonical_path.h"
#include "posix/file_descriptor.h"

namespace qw {

namespace {

// The write call accepted nothing and reported no error.
constexpr const char* zero_write_text = "failed to write whole buffer";

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The earlier file named `name` in `directory` (AT_FDCWD for a path), where one stands
// there that is kept in its mode; none for nothing there or a link. Fails as
// `check_replaceable` says, naming `target`.
Result<std::optional<struct stat>> replaceable_entry(int directory, const std::string& name,
                                                     const std::string& target) {
  using Earlier = std::optional<struct stat>;
  if (holds_nul(target)) return Result<Earlier>::failure(std::string(nul_in_path_text));
  struct stat existing {};
  // Anything that keeps the target from being looked at keeps it from being written
  // too, and that step then says why.
  if (::fstatat(directory, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(existing.st_mode)) {
    return Earlier{};
  }
  if (S_ISDIR(existing.st_mode)) return Result<Earlier>::failure(os_error_text(EISDIR));
  if (!S_ISREG(existing.st_mode)) return Result<Earlier>::failure(not_regular_file_text + target);
  // The access check passes for root whatever the mode: a file that nobody may write is
  // refused for everyone.
  if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Result<Earlier>::failure(os_error_text(EACCES));
  if (::faccessat(directory, name.c_str(), W_OK, 0) != 0) return Result<Earlier>::failure(last_os_error_text());
  return Earlier{existing};
}

}  // namespace

std::string parent_directory(const std::string& path) {
  const std::size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return {};
  const std::size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return {};
  const std::size_t parent_end = path.find_last_not_of('/', slash);
  return parent_end == std::string::npos ? "/" : path.substr(0, parent_end + 1);
}

Result<Unit> create_directory_all(const std::string& directory) {
  if (directory.empty()) return Unit{};
  if (holds_nul(directory)) return Result<Unit>::failure(std::string(nul_in_path_text));
  // Walk up to the first directory that exists or can be made, then come back down.
  std::vector<std::string> pending{directory};
  while (!pending.empty()) {
    const std::string current = pending.back();
    if (::mkdir(current.c_str(), 0777) == 0) {
      pending.pop_back();
      continue;
    }
    const int error = errno;
    if (error == EEXIST) {
      // Also when someone else made it meanwhile; a file in the way is a failure.
      if (!is_directory(current)) return Result<Unit>::failure(os_error_text(EEXIST));
      pending.pop_back();
      continue;
    }
    const std::string parent = parent_directory(current);
    if (error != ENOENT || parent.empty() || parent == current) return Result<Unit>::failure(os_error_text(error));
    pending.push_back(parent);
  }
  return Unit{};
}

Result<Unit> replace_file(const PrivateFolder& folder, const std::string& target) {
  // Looked at, and later replaced, in the directory reached when the folder was made:
  // whatever has since taken that directory's name is never written into.
  auto earlier = replaceable_entry(folder.directory_descriptor(), folder.document_name(), target);
  if (!earlier.ok()) return Result<Unit>::failure(earlier.error());
  FileDescriptor fd(::openat(folder.descriptor(), folder.document_name().c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return Result<Unit>::failure(last_os_error_text());
  if (const auto& existing = earlier.value()) {
    // The owner where this process may set it (root, or a group it belongs to), then
    // the permission bits, which a change of owner may have cleared.
    if (::fchown(fd.get(), existing->st_uid, existing->st_gid) != 0 &&
        ::fchown(fd.get(), static_cast<uid_t>(-1), existing->st_gid) != 0) {
      // the writer's own owner and group stand
    }
    if (::fchmod(fd.get(), existing->st_mode & 07777) != 0) return Result<Unit>::failure(last_os_error_text());
  }
  // On disk before it takes the old document's place, so a crash cannot leave a
  // truncated file under the target's name.
  if (::fsync(fd.get()) != 0) return Result<Unit>::failure(last_os_error_text());
  fd.reset();
  if (::renameat(folder.descriptor(), folder.document_name().c_str(), folder.directory_descriptor(),
                 folder.document_name().c_str()) != 0) {
    return Result<Unit>::failure(last_os_error_text());
  }
  return Unit{};
}

Result<Unit> check_replaceable(const std::string& target) {
  auto earlier = replaceable_entry(AT_FDCWD, target, target);
  if (!earlier.ok()) return Result<Unit>::failure(earlier.error());
  return Unit{};
}

Result<Unit> write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return Result<Unit>::failure(last_os_error_text());
    }
    if (count == 0) return Result<Unit>::failure(zero_write_text);
    written += static_cast<std::size_t>(count);
  }
  return Unit{};
}

Result<Unit> write_file_replacing(const std::string& path, std::span<const std::uint8_t> bytes) {
  // Refuses a NUL in the path as well, before any system call.
  auto replaceable = check_replaceable(path);
  if (!replaceable.ok()) return replaceable;

  auto folder = PrivateFolder::create_beside(path);
  if (!folder.ok()) return Result<Unit>::failure(folder.error());
  auto document = folder.value().create_document();
  if (!document.ok()) return Result<Unit>::failure(document.error());
  FileDescriptor fd = std::move(document.value());
  auto written = write_all(fd.get(), bytes);
  if (!written.ok()) return written;
  if (::close(fd.release()) != 0) return Result<Unit>::failure(last_os_error_text());
  return replace_file(folder.value(), path);
}

}  // namespace qw
