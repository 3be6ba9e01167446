#include "core/project_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "posix/canonical_path.h"
#include "core/file_extension.h"
#include "posix/file_identity.h"
#include "core/listing_order.h"
#include "core/utf8_text.h"

namespace qw {

namespace {

constexpr int directory_open_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

using FileIdentity = std::pair<dev_t, ino_t>;

FileIdentity identity_of(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// The path a record shows for a directory: "." for the root.
std::string record_path(const std::string& relative) { return relative.empty() ? "." : utf8::lossy(relative); }

// Everything a directory holds, with the class and size of each entry settled while the
// directory is open. A failure that hides entries (an unreadable listing, a stat refused
// in a folder that can be listed but not searched) is given back with the entries that
// could be read; only an entry removed meanwhile is dropped without a word.
struct ListedDirectory {
  std::vector<DirectoryEntry> entries;
  std::optional<std::string> failure;
};

ListedDirectory list_directory(const FileDescriptor& dir) {
  ListedDirectory listed;
  alignas(dirent64) std::array<char, 32 * 1024> buffer;
  for (;;) {
    const ssize_t count = ::getdents64(dir.get(), buffer.data(), buffer.size());
    if (count < 0 && !listed.failure) listed.failure = last_os_error_text();
    if (count <= 0) return listed;
    for (ssize_t offset = 0; offset < count;) {
      const auto* record = reinterpret_cast<const dirent64*>(buffer.data() + offset);
      offset += record->d_reclen;
      DirectoryEntry entry{record->d_name, record->d_type, 0};
      if (entry.name == "." || entry.name == "..") continue;
      if (entry.type == DT_REG || entry.type == DT_UNKNOWN) {
        // The size needs a stat; so does an entry the file system did not classify.
        struct stat info {};
        if (::fstatat(dir.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
          if (errno != ENOENT && !listed.failure) listed.failure = last_os_error_text();
          continue;
        }
        entry.type = S_ISREG(info.st_mode)   ? DT_REG
                     : S_ISDIR(info.st_mode) ? DT_DIR
                     : S_ISLNK(info.st_mode) ? DT_LNK
                                             : DT_UNKNOWN;
        entry.size = static_cast<std::uint64_t>(info.st_size);
      }
      listed.entries.push_back(std::move(entry));
    }
  }
}

// A directory whose entries are read and wait to be handled. Its descriptor is not
// kept: the walk holds one directory open at a time, so no depth runs into the limit
// on open files.
struct PendingDirectory {
  std::string relative;  // stored bytes, "" for the root
  FileIdentity identity;
  std::vector<DirectoryEntry> entries;
  std::size_t next = 0;
};

class Walk {
 public:
  Walk(ProjectListing& listing, const FileDescriptor& root, std::size_t bound)
      : listing_(listing), root_(root), bound_(bound) {}

  // Whether the records hold more than the bound: the walk has stopped.
  bool overflowed() const { return record_bytes_ > bound_; }

  void run() {
    FileDescriptor fd(::openat(root_.get(), ".", directory_open_flags));
    if (!fd.valid()) {
      add_error(".", last_os_error_text(), readdir_kind);
      return;
    }
    enter(std::move(fd), "");
    // An explicit stack instead of recursion: depth is bounded by the file system,
    // not by the thread's stack.
    while (!stack_.empty() && !overflowed()) {
      PendingDirectory& top = stack_.back();
      if (top.next == top.entries.size()) {
        stack_.pop_back();
        continue;
      }
      const DirectoryEntry entry = std::move(top.entries[top.next++]);
      std::string relative = top.relative.empty() ? entry.name : top.relative + "/" + entry.name;
      handle(entry, std::move(relative));
    }
  }

 private:
  void handle(const DirectoryEntry& entry, std::string relative) {
    switch (entry.type) {
      case DT_LNK:
        add_error(utf8::lossy(relative), symlink_skipped_text, symlink_kind);
        return;
      case DT_DIR:
        descend(entry.name, std::move(relative));
        return;
      case DT_REG: {
        ProjectFile file;
        file.path = utf8::lossy(relative);
        file.name = utf8::lossy(entry.name);
        file.extension = file_extension(file.name);
        file.size = entry.size;
        if (file.path != relative) file.raw_path = std::move(relative);
        record_bytes_ += file.path.size() + file.name.size() + (file.raw_path ? file.raw_path->size() : 0);
        listing_.files.push_back(std::move(file));
        return;
      }
      default:
        return;  // FIFOs, sockets and devices are not project files
    }
  }

  void descend(const std::string& name, std::string relative) {
    auto parent = top_directory();
    if (!parent.ok()) {
      add_error(utf8::lossy(relative), parent.error(), readdir_kind);
      return;
    }
    FileDescriptor fd(::openat(parent.value(), name.c_str(), directory_open_flags));
    if (!fd.valid()) {
      add_error(utf8::lossy(relative), last_os_error_text(), readdir_kind);
      return;
    }
    enter(std::move(fd), std::move(relative));
  }

  void enter(FileDescriptor fd, std::string relative) {
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
      add_error(record_path(relative), last_os_error_text(), readdir_kind);
      return;
    }
    // A bind mount of a directory already walked (of the root, for one mounted inside
    // itself) is, like a junction, recorded as a link and not walked again.
    if (!seen_.insert(identity_of(info)).second) {
      add_error(record_path(relative), symlink_skipped_text, symlink_kind);
      return;
    }
    ListedDirectory listed = list_directory(fd);
    if (listed.failure) add_error(record_path(relative), std::move(*listed.failure), readdir_kind);
    sort_directory_entries(listed.entries);
    open_ = std::move(fd);
    open_depth_ = stack_.size();
    stack_.push_back({std::move(relative), identity_of(info), std::move(listed.entries), 0});
  }

  // The directory on top of the stack, for opening its next subdirectory. The walk has
  // usually been below it since: it climbs back by "..", which must lead to the same
  // device and inode, or else it opens the directory name by name from the root.
  Result<int> top_directory() {
    const std::size_t depth = stack_.size() - 1;
    while (open_.valid() && open_depth_ > depth) {
      open_ = FileDescriptor(::openat(open_.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      --open_depth_;
    }
    struct stat info {};
    if (open_.valid() && ::fstat(open_.get(), &info) == 0 && identity_of(info) == stack_[depth].identity) {
      return open_.get();
    }
    auto reopened = open_by_names(stack_[depth].relative);
    if (!reopened.ok()) return Result<int>::failure(reopened.error());
    open_ = std::move(reopened.value());
    open_depth_ = depth;
    return open_.get();
  }

  Result<FileDescriptor> open_by_names(const std::string& relative) {
    FileDescriptor dir(::openat(root_.get(), ".", directory_open_flags));
    if (!dir.valid()) return Result<FileDescriptor>::failure(last_os_error_text());
    for (std::size_t start = 0; start < relative.size();) {
      const std::size_t end = std::min(relative.find('/', start), relative.size());
      const int next = ::openat(dir.get(), relative.substr(start, end - start).c_str(), directory_open_flags);
      if (next < 0) return Result<FileDescriptor>::failure(last_os_error_text());
      dir = FileDescriptor(next);
      start = end + 1;
    }
    return dir;
  }

  void add_error(std::string path, std::string message, const char* kind) {
    record_bytes_ += path.size() + message.size();
    listing_.errors.push_back({std::move(path), std::move(message), kind});
  }

  ProjectListing& listing_;
  const FileDescriptor& root_;
  std::vector<PendingDirectory> stack_;
  FileDescriptor open_;  // the one directory held open: the one at open_depth_ on the stack
  std::size_t open_depth_ = 0;
  std::set<FileIdentity> seen_;
  std::size_t bound_;
  std::size_t record_bytes_ = 0;
};

}  // namespace

std::string listing_too_large_text(std::size_t bound) {
  return "The project listing is too large to answer (more than " + std::to_string(bound) +
         " bytes of paths and names)";
}

Result<ProjectListing> list_project_files(const std::string& root, std::size_t bound) {
  auto opened = open_canonical(root);
  if (!opened.ok()) return Result<ProjectListing>::failure(opened.error());
  struct stat info {};
  if (::fstat(opened.value().fd.get(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return Result<ProjectListing>::failure(root_not_directory_text + utf8::lossy(opened.value().path));
  }
  ProjectListing listing;
  listing.root_identity = identity_text(info);
  Walk walk(listing, opened.value().fd, bound);
  walk.run();
  if (walk.overflowed()) return Result<ProjectListing>::failure(listing_too_large_text(bound));
  sort_project_files(listing.files);
  return listing;
}

}  // namespace qw
