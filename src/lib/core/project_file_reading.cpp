/*
 * Reads one project file's bytes only after checking the object actually opened against the
 * canonical root. join_project_path builds an absolute path, resolving "." and ".." lexically.
 * is_within_root tests the opened file's canonical path against the root on whole-name boundaries.
 * read_to_end reads a descriptor to its end, whatever size was expected.
 */
#include "core/project_file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "core/canonical_path.h"
#include "core/readable_file_size.h"

namespace qw {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Splits on every slash and keeps empty names: "a//b/" gives "a", "", "b", "", and "" gives one
// empty name.
std::vector<std::string_view> split_names(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

Result<Bytes> read_to_end(const FileDescriptor& fd, std::uint64_t expected_size) {
  Bytes bytes;
  std::size_t filled = 0;
  try {
    // One byte beyond the size, so reading up to the end needs no reallocation.
    bytes.reserve(static_cast<std::size_t>(expected_size) + 1);
    bytes.resize(static_cast<std::size_t>(expected_size));
    for (;;) {
      // Growth example: when expecting 10 bytes, the buffer starts at 10 and grows to 11 when
      // full, and a read of 0 then ends the loop. A file that grew fills that extra byte and then
      // grows in 64 KiB steps.
      if (filled == bytes.size()) bytes.resize(filled + (filled == expected_size ? 1 : 64 * 1024));
      const ssize_t count = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
      if (count < 0) {
        if (errno == EINTR) continue;
        return Result<Bytes>::failure(last_os_error_text());
      }
      if (count == 0) break;
      filled += static_cast<std::size_t>(count);
    }
  } catch (const std::bad_alloc&) {
    // An allocation failure, including an expected size too large for a vector, is returned as
    // ENOMEM's text instead of being thrown.
    return Result<Bytes>::failure(os_error_text(ENOMEM));
  } catch (const std::length_error&) {
    return Result<Bytes>::failure(os_error_text(ENOMEM));
  }
  bytes.resize(filled);
  return bytes;
}

std::string join_project_path(std::string_view canonical_root, std::string_view path) {
  std::vector<std::string_view> names;
  // An absolute path ignores the root entirely; containment is judged afterwards on the opened
  // file.
  if (path.empty() || path.front() != '/') {
    for (std::string_view name : split_names(canonical_root)) {
      if (!name.empty()) names.push_back(name);
    }
  }
  for (std::string_view name : split_names(path)) {
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // ".." never climbs above "/", but the result can leave the root: root "/p/q" with
      // "../r/./s" gives "/p/r/s".
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  std::string joined;
  for (std::string_view name : names) {
    joined.push_back('/');
    joined += name;
  }
  return joined.empty() ? "/" : joined;
}

bool is_within_root(std::string_view root, std::string_view path) {
  if (root == "/") return !path.empty() && path.front() == '/';
  if (!path.starts_with(root)) return false;
  // The root must be followed by the end or a slash, so "/p" contains "/p/a" but not "/pq".
  return path.size() == root.size() || path[root.size()] == '/';
}

Result<Bytes> read_project_file(const std::string& root, const std::string& path) {
  if (holds_nul(path)) return Result<Bytes>::failure(std::string(nul_in_path_text));
  auto canonical_root = open_canonical(root);
  if (!canonical_root.ok()) return Result<Bytes>::failure(canonical_root.error());

  const std::string joined = join_project_path(canonical_root.value().path, path);
  // O_NONBLOCK: opening a FIFO must not wait for a writer. A missing file fails
  // here, before anything is said about where it lies.
  FileDescriptor fd(::open(joined.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return Result<Bytes>::failure(last_os_error_text());

  // Containment is judged on the object actually opened, and the bytes are read
  // through the same descriptor, so a link swapped in meanwhile changes nothing.
  auto canonical_file = canonical_path_of(fd, joined);
  if (!canonical_file.ok()) return Result<Bytes>::failure(canonical_file.error());
  if (!is_within_root(canonical_root.value().path, canonical_file.value())) {
    return Result<Bytes>::failure(outside_root_text + path);
  }

  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Result<Bytes>::failure(last_os_error_text());
  // A directory returns EISDIR's text, and other non-regular objects such as FIFOs get their own
  // refusal.
  if (S_ISDIR(info.st_mode)) return Result<Bytes>::failure(os_error_text(EISDIR));
  if (!S_ISREG(info.st_mode)) return Result<Bytes>::failure(not_regular_file_text + path);
  if (auto refusal = oversized_file_refusal(info, path)) return Result<Bytes>::failure(std::move(*refusal));
  return read_to_end(fd, static_cast<std::uint64_t>(info.st_size));
}

}  // namespace qw
