#include "posix/path_walk.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "posix/file_identity.h"

namespace qw {

namespace {

constexpr int max_links_followed = 40;  // what the kernel's own lookup allows
constexpr int lookup_flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

Result<std::string> link_target(const FileDescriptor& link) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(link.get(), "", target.data(), target.size());
  if (length < 0) return Result<std::string>::failure(last_os_error_text());
  target.resize(static_cast<std::size_t>(length));
  return target;
}

// Puts the names of `path` in front of what is still to be looked up; `pending` holds
// the next name last. Empty names ("a//b", a leading "/") drop out; a trailing "/"
// asks, as the kernel's lookup does, for a directory there, and stands in `pending` as
// an empty name.
void push_names(std::vector<std::string>& pending, std::string_view path) {
  std::vector<std::string_view> names;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (!names.empty() && path.back() == '/') names.emplace_back();
  for (auto name = names.rbegin(); name != names.rend(); ++name) pending.emplace_back(*name);
}

}  // namespace

Result<WalkedObject> walk_path(const FileDescriptor& start, std::string_view path) {
  std::vector<std::string> pending;
  push_names(pending, path);
  WalkedObject walked;
  walked.object = FileDescriptor(::fcntl(start.get(), F_DUPFD_CLOEXEC, 0));
  if (!walked.object.valid()) return Result<WalkedObject>::failure(last_os_error_text());
  bool info_is_current = false;
  const auto step_to = [&](FileDescriptor next, std::string name) {
    walked.directory = std::move(walked.object);
    walked.object = std::move(next);
    walked.name = std::move(name);
  };
  int links_followed = 0;
  while (!pending.empty()) {
    std::string name = std::move(pending.back());
    pending.pop_back();
    if (name.empty()) {
      // Links are followed by now; nothing inside is looked at, so an unsearchable
      // directory passes as the kernel lets it.
      if (::fstat(walked.object.get(), &walked.info) != 0) return Result<WalkedObject>::failure(last_os_error_text());
      if (!S_ISDIR(walked.info.st_mode)) return Result<WalkedObject>::failure(os_error_text(ENOTDIR));
      info_is_current = true;
      continue;
    }
    if (name == "..") walked.only_descended = false;
    if (!pending.empty()) {
      // On the way: a directory that is no link opens as one, with nothing to look at.
      FileDescriptor directory(::openat(walked.object.get(), name.c_str(), lookup_flags | O_DIRECTORY));
      if (directory.valid()) {
        step_to(std::move(directory), std::move(name));
        info_is_current = false;
        continue;
      }
      if (errno != ENOTDIR) return Result<WalkedObject>::failure(last_os_error_text());
    }
    // A name below something that is not a directory fails here with ENOTDIR.
    FileDescriptor next(::openat(walked.object.get(), name.c_str(), lookup_flags));
    if (!next.valid()) return Result<WalkedObject>::failure(last_os_error_text());
    if (::fstat(next.get(), &walked.info) != 0) return Result<WalkedObject>::failure(last_os_error_text());
    if (!S_ISLNK(walked.info.st_mode)) {
      step_to(std::move(next), std::move(name));
      info_is_current = true;
      continue;
    }
    info_is_current = false;
    if (++links_followed > max_links_followed) return Result<WalkedObject>::failure(os_error_text(ELOOP));
    auto target = link_target(next);
    if (!target.ok()) return Result<WalkedObject>::failure(target.error());
    if (target.value().empty()) return Result<WalkedObject>::failure(os_error_text(ENOENT));
    push_names(pending, target.value());
    if (target.value().front() == '/') {
      walked.only_descended = false;
      walked.object = FileDescriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!walked.object.valid()) return Result<WalkedObject>::failure(last_os_error_text());
      walked.directory.reset();
      walked.name.clear();
    }
  }
  if (!info_is_current && ::fstat(walked.object.get(), &walked.info) != 0) {
    return Result<WalkedObject>::failure(last_os_error_text());
  }
  return walked;
}

Result<FileDescriptor> open_walked_for_reading(const WalkedObject& walked) {
  const std::string reopen = proc_descriptor_path(walked.object);
  FileDescriptor fd(::open(reopen.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.valid()) return fd;
  if (errno != ENOENT || !walked.directory.valid()) return Result<FileDescriptor>::failure(last_os_error_text());
  // No /proc. The name is looked up again, but never through a link, and what it now
  // names is read only when it is still the object that was judged.
  fd = FileDescriptor(::openat(walked.directory.get(), walked.name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return Result<FileDescriptor>::failure(last_os_error_text());
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return Result<FileDescriptor>::failure(last_os_error_text());
  if (!same_object(opened, walked.info)) {
    return Result<FileDescriptor>::failure(os_error_text(ENOENT));  // replaced since it was judged
  }
  return fd;
}

}  // namespace qw
