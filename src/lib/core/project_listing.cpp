#include "core/project_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "core/canonical_path.h"
#include "core/file_extension.h"
#include "core/listing_order.h"
#include "core/utf8_text.h"

namespace qw {

namespace {

constexpr int directory_open_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

using FileIdentity = std::pair<dev_t, ino_t>;

// Reads a directory to its end, or up to the first entry that cannot be read.
// Takes a duplicate of `dir` so the caller keeps its descriptor for openat/fstatat.
std::vector<DirectoryEntry> collect_directory_entries(const FileDescriptor& dir) {
  std::vector<DirectoryEntry> entries;
  const int listing_fd = ::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
  if (listing_fd < 0) return entries;
  DIR* listing = ::fdopendir(listing_fd);
  if (!listing) {
    ::close(listing_fd);
    return entries;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (!entry) break;  // the end, or a read error: the listing ends here either way
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), entry->d_type});
  }
  ::closedir(listing);
  return entries;
}

// A directory being walked: its descriptor stays open while its entries are handled,
// so children are opened relative to it and paths of any length work.
struct PendingDirectory {
  FileDescriptor fd;
  std::string relative;  // stored bytes, "" for the root
  std::vector<DirectoryEntry> entries;
  std::size_t next = 0;
};

class Walk {
 public:
  explicit Walk(ProjectListing& listing) : listing_(listing) {}

  void run(const FileDescriptor& root) {
    FileDescriptor fd(::openat(root.get(), ".", directory_open_flags));
    if (!fd.valid()) {
      add_error(".", last_os_error_text(), readdir_kind);
      return;
    }
    enter(std::move(fd), "");
    // An explicit stack instead of recursion: depth is bounded by the file system,
    // not by the thread's stack.
    while (!stack_.empty()) {
      PendingDirectory& top = stack_.back();
      if (top.next == top.entries.size()) {
        stack_.pop_back();
        continue;
      }
      const DirectoryEntry entry = std::move(top.entries[top.next++]);
      std::string relative = top.relative.empty() ? entry.name : top.relative + "/" + entry.name;
      handle(top.fd, entry, std::move(relative));
    }
  }

 private:
  void handle(const FileDescriptor& parent, const DirectoryEntry& entry, std::string relative) {
    unsigned char type = entry.type;
    struct stat info {};
    bool have_info = false;
    if (type == DT_REG || type == DT_UNKNOWN) {
      // The size needs a stat; so does an entry the file system did not classify.
      if (::fstatat(parent.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;  // gone meanwhile
      have_info = true;
      type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_UNKNOWN;
    }
    switch (type) {
      case DT_LNK:
        add_error(utf8::lossy(relative), symlink_skipped_text, symlink_kind);
        return;
      case DT_DIR: {
        FileDescriptor fd(::openat(parent.get(), entry.name.c_str(), directory_open_flags));
        if (!fd.valid()) {
          add_error(utf8::lossy(relative), last_os_error_text(), readdir_kind);
          return;
        }
        enter(std::move(fd), std::move(relative));
        return;
      }
      case DT_REG: {
        if (!have_info) return;
        ProjectFile file;
        file.path = utf8::lossy(relative);
        file.name = utf8::lossy(entry.name);
        file.extension = file_extension(file.name);
        file.size = static_cast<std::uint64_t>(info.st_size);
        listing_.files.push_back(std::move(file));
        return;
      }
      default:
        return;  // FIFOs, sockets and devices are not project files
    }
  }

  void enter(FileDescriptor fd, std::string relative) {
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0 && !seen_.insert({info.st_dev, info.st_ino}).second) {
      return;  // a bind mount that leads back to a directory already walked
    }
    std::vector<DirectoryEntry> entries = collect_directory_entries(fd);
    sort_directory_entries(entries);
    stack_.push_back({std::move(fd), std::move(relative), std::move(entries), 0});
  }

  void add_error(std::string path, std::string message, const char* kind) {
    listing_.errors.push_back({std::move(path), std::move(message), kind});
  }

  ProjectListing& listing_;
  std::deque<PendingDirectory> stack_;  // a deque keeps `parent` valid while a child is pushed
  std::set<FileIdentity> seen_;
};

}  // namespace

Result<ProjectListing> list_project_files(const std::string& root) {
  auto opened = open_canonical(root);
  if (!opened.ok()) return Result<ProjectListing>::failure(opened.error());
  struct stat info {};
  if (::fstat(opened.value().fd.get(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return Result<ProjectListing>::failure(root_not_directory_text + utf8::lossy(opened.value().path));
  }
  ProjectListing listing;
  Walk(listing).run(opened.value().fd);
  sort_project_files(listing.files);
  return listing;
}

}  // namespace qw
