/*
 * Turns an opened descriptor into the absolute path the kernel reports for it, and falls back to
 * realpath of the name it was opened by when there is none. open_canonical opens with O_PATH, so
 * nothing is read, and then asks for that path.
 */
#include "posix/canonical_path.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "posix/file_identity.h"

namespace qw {

bool holds_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

std::optional<std::string> descriptor_path(const FileDescriptor& fd) {
  const std::string link = proc_descriptor_path(fd);
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    // readlink never says that it truncated, so a result that fills the whole buffer is not
    // trusted. For example, 4096 bytes read into a 4096-byte buffer doubles the buffer to 8192,
    // and the read is tried again.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      // An object unreachable by path (removed, or outside this mount namespace)
      // reads as something that does not start with "/".
      if (buffer.empty() || buffer.front() != '/') return std::nullopt;
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

Result<std::string> canonical_path_of(const FileDescriptor& fd, const std::string& opened_path) {
  if (auto path = descriptor_path(fd)) return std::move(*path);
  // The unique_ptr frees realpath's allocated result on every return.
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(opened_path.c_str(), nullptr), &::free);
  if (!resolved) return Result<std::string>::failure(last_os_error_text());
  return std::string(resolved.get());
}

Result<OpenedCanonical> open_canonical(const std::string& path) {
  if (holds_nul(path)) return Result<OpenedCanonical>::failure(std::string(nul_in_path_text));
  FileDescriptor fd(::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (!fd.valid()) return Result<OpenedCanonical>::failure(last_os_error_text());
  auto canonical = canonical_path_of(fd, path);
  if (!canonical.ok()) return Result<OpenedCanonical>::failure(canonical.error());
  return OpenedCanonical{std::move(fd), std::move(canonical.value())};
}

}  // namespace qw
