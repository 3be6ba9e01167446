#include "posix/project_file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "posix/canonical_path.h"
#include "posix/file_identity.h"
#include "posix/path_walk.h"
#include "posix/project_root.h"
#include "posix/readable_file_size.h"
#include "core/utf8_text.h"

namespace qw {

namespace {

using Bytes = std::vector<std::uint8_t>;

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

Result<Bytes> read_to_end(const FileDescriptor& fd, std::uint64_t expected_size, std::uint64_t limit) {
  // One byte past the limit is enough to tell that the file is longer.
  const std::uint64_t most = limit == no_read_limit ? limit : limit + 1;
  const std::uint64_t first = std::min(expected_size, most);
  Bytes bytes;
  std::size_t filled = 0;
  try {
    // One byte beyond the size, so reading up to the end needs no reallocation.
    bytes.reserve(static_cast<std::size_t>(std::min(first + 1, most)));
    bytes.resize(static_cast<std::size_t>(first));
    for (;;) {
      if (filled == bytes.size()) {
        if (filled == most) break;
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(most, filled + (filled == first ? 1 : 64 * 1024))));
      }
      const ssize_t count = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
      if (count < 0) {
        if (errno == EINTR) continue;
        return Result<Bytes>::failure(last_os_error_text());
      }
      if (count == 0) break;
      filled += static_cast<std::size_t>(count);
    }
  } catch (const std::bad_alloc&) {
    return Result<Bytes>::failure(os_error_text(ENOMEM));
  } catch (const std::length_error&) {
    return Result<Bytes>::failure(os_error_text(ENOMEM));
  }
  bytes.resize(filled);
  return bytes;
}

std::string join_project_path(std::string_view canonical_root, std::string_view path) {
  std::vector<std::string_view> names;
  if (path.empty() || path.front() != '/') {
    for (std::string_view name : split_names(canonical_root)) {
      if (!name.empty()) names.push_back(name);
    }
  }
  for (std::string_view name : split_names(path)) {
    if (name.empty() || name == ".") continue;
    if (name == "..") {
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

Result<OpenedCanonical> open_run_root(const std::string& root, const std::optional<std::string>& identity) {
  auto opened = open_canonical(root);
  if (!identity) return opened;
  const auto replaced = [&] { return Result<OpenedCanonical>::failure(root_replaced_text + utf8::lossy(root)); };
  if (!opened.ok()) {
    if (opened.error() == os_error_text(ENOENT) || opened.error() == os_error_text(ENOTDIR)) return replaced();
    return opened;
  }
  struct stat info {};
  if (::fstat(opened.value().fd.get(), &info) != 0) return Result<OpenedCanonical>::failure(last_os_error_text());
  if (identity_text(info) != *identity) return replaced();
  return opened;
}

Result<Bytes> read_project_file(const std::string& root, const std::string& path,
                                const std::optional<std::string>& raw_path,
                                const std::optional<std::string>& root_identity,
                                const std::optional<std::uint64_t>& max_file_size) {
  if (holds_nul(raw_path ? *raw_path : path)) return Result<Bytes>::failure(std::string(nul_in_path_text));
  auto opened_root = open_run_root(root, root_identity);
  if (!opened_root.ok()) return Result<Bytes>::failure(opened_root.error());
  const std::uint64_t bound = readable_bound(max_file_size);
  auto reading = read_project_file_in(opened_root.value(), path, raw_path, {bound, bound});
  if (auto* error = std::get_if<std::string>(&reading)) return Result<Bytes>::failure(std::move(*error));
  // Replaced while it was read: what was read may be the other object's.
  if (root_identity) {
    auto still = open_run_root(root, root_identity);
    if (!still.ok()) return Result<Bytes>::failure(still.error());
  }
  return std::move(std::get<Bytes>(reading));
}

reply::FileReading read_project_file_in(const OpenedCanonical& canonical_root, const std::string& path,
                                        const std::optional<std::string>& raw_path, ReadBound bound) {
  const std::string& named = raw_path ? *raw_path : path;
  if (holds_nul(named)) return std::string(nul_in_path_text);
  // Refusals quote what was looked up, as far as text can show it.
  const std::string shown = raw_path ? utf8::lossy(*raw_path) : path;
  if (auto refusal = non_directory_root_refusal(canonical_root)) return std::move(*refusal);

  // What the joined path names is looked up name by name, from the root's descriptor
  // or, for a path that leaves the root by name, from "/": no length limit, and no
  // object opened with any access. A missing file fails here, before anything is said
  // about where it lies.
  const std::string joined = join_project_path(canonical_root.path, named);
  FileDescriptor top;
  const FileDescriptor* start = &canonical_root.fd;
  std::string_view below = joined;
  if (is_within_root(canonical_root.path, joined)) {
    below.remove_prefix(canonical_root.path.size());
  } else {
    top = FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!top.valid()) return last_os_error_text();
    start = &top;
  }
  auto walked = walk_path(*start, below);
  if (!walked.ok()) return walked.error();

  // Where it lies comes first, whatever its type and mode; then what the walked
  // object's fstat says of it.
  auto inside = lies_within_root(canonical_root, walked.value(), start == &canonical_root.fd);
  if (!inside.ok()) return inside.error();
  if (!inside.value()) return outside_root_text + shown;
  const struct stat& info = walked.value().info;
  if (S_ISDIR(info.st_mode)) return os_error_text(EISDIR);
  if (!S_ISREG(info.st_mode)) return not_regular_file_text + shown;

  if (auto refusal = oversized_file_refusal(info, shown, bound.file_size)) return std::move(*refusal);
  if (static_cast<std::uint64_t>(info.st_size) > bound.carried) return reply::NotCarried{};
  auto readable = open_walked_for_reading(walked.value());
  if (!readable.ok()) return readable.error();
  auto bytes = read_to_end(readable.value(), static_cast<std::uint64_t>(info.st_size), bound.carried);
  if (!bytes.ok()) return bytes.error();
  if (bytes.value().size() <= bound.carried) return std::move(bytes.value());
  // It grew after its size was taken. Past what this read may carry, though perhaps not
  // past the file bound, it is not carried; past the file bound, it is refused as if it
  // had been that long from the start, with its size now (at least what was read of it).
  if (bound.carried < bound.file_size) return reply::NotCarried{};
  struct stat now = info;
  if (::fstat(readable.value().get(), &now) != 0 || static_cast<std::uint64_t>(now.st_size) < bytes.value().size()) {
    now.st_size = static_cast<off_t>(bytes.value().size());
  }
  return std::move(*oversized_file_refusal(now, shown, bound.file_size));
}

}  // namespace qw
