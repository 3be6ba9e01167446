#pragma once
// Temporary directory trees for the file-system tests, and a way to run a case as an
// unprivileged user when the tests themselves run as root.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include <algorithm>

namespace qw::test {

inline void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Removes everything below `dir` (then `dir` itself) by descriptor, so trees deeper
// than PATH_MAX and directories without permission bits go too.
inline void remove_below(int dir_fd) {
  DIR* listing = ::fdopendir(::dup(dir_fd));
  if (!listing) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      ::fchmodat(dir_fd, name.c_str(), 0700, 0);
      const int child = ::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
      if (child >= 0) {
        remove_below(child);
        ::close(child);
      }
      ::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(dir_fd, name.c_str(), 0);
    }
  }
  ::closedir(listing);
}

class TempTree {
 public:
  TempTree() {
    std::string pattern = "/tmp/quirewise-test-XXXXXX";
    check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    root_ = pattern;
    // Open to every user, so the same tree serves the unprivileged cases.
    check(::chmod(root_.c_str(), 0755) == 0, "chmod");
  }
  ~TempTree() {
    ::chmod(root_.c_str(), 0700);
    const int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
      remove_below(fd);
      ::close(fd);
    }
    ::rmdir(root_.c_str());
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return relative.empty() ? root_ : root_ + "/" + relative; }

  void dir(const std::string& relative, mode_t mode = 0755) const {
    check(::mkdir(path(relative).c_str(), mode) == 0 || errno == EEXIST, "mkdir " + relative);
    ::chmod(path(relative).c_str(), mode);
  }
  void file(const std::string& relative, const std::string& content = "") const {
    const int fd = ::open(path(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    check(fd >= 0, "create " + relative);
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    check(written, "write " + relative);
  }
  void link(const std::string& target, const std::string& relative) const {
    check(::symlink(target.c_str(), path(relative).c_str()) == 0, "symlink " + relative);
  }
  void fifo(const std::string& relative) const {
    check(::mkfifo(path(relative).c_str(), 0644) == 0, "mkfifo " + relative);
  }
  void socket(const std::string& relative) const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    check(fd >= 0, "socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string where = path(relative);
    std::strncpy(address.sun_path, where.c_str(), sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    check(bound, "bind " + relative);
  }
  // A file `levels` directories of `name` below `under`, made by descriptor so that its
  // path may exceed PATH_MAX; returns its relative path.
  std::string deep_file(const std::string& under, int levels, const std::string& name, const std::string& leaf,
                        const std::string& content) const {
    int fd = ::open(path(under).c_str(), O_RDONLY | O_DIRECTORY);
    check(fd >= 0, "open " + under);
    std::string relative = under.empty() ? "" : under + "/";
    for (int level = 0; level < levels; ++level) {
      check(::mkdirat(fd, name.c_str(), 0755) == 0, "mkdirat");
      const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
      ::close(fd);
      check(child >= 0, "openat");
      fd = child;
      relative += name + "/";
    }
    const int file = ::openat(fd, leaf.c_str(), O_WRONLY | O_CREAT, 0644);
    ::close(fd);
    check(file >= 0, "create " + leaf);
    const bool written = ::write(file, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(file);
    check(written, "write " + leaf);
    return relative + leaf;
  }
  std::string read(const std::string& relative) const {
    std::string content;
    const int fd = ::open(path(relative).c_str(), O_RDONLY);
    if (fd < 0) return "<missing>";
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(count));
    ::close(fd);
    return content;
  }
  // Names directly inside a directory of the tree, sorted, joined by spaces.
  std::string names(const std::string& relative = "") const {
    const int fd = ::open(path(relative).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return "<unlistable>";
    std::string joined;
    for (const auto& name : names_of(fd)) joined += (joined.empty() ? "" : " ") + name;
    ::close(fd);
    return joined;
  }
  static std::vector<std::string> names_in(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    auto all = names_of(fd);
    if (fd >= 0) ::close(fd);
    return all;
  }
  // The sorted names in the directory open as `dir_fd`, which stays open.
  static std::vector<std::string> names_of(int dir_fd) {
    std::vector<std::string> all;
    DIR* listing = dir_fd < 0 ? nullptr : ::fdopendir(::dup(dir_fd));
    if (!listing) return all;
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") all.push_back(name);
    }
    ::closedir(listing);
    std::sort(all.begin(), all.end());
    return all;
  }

 private:
  std::string root_;
};

// Runs `body` in a forked child (for cases that change process-wide rights, limits
// or namespaces) and returns the text it returned.
inline std::string run_in_child(const std::function<std::string()>& body) {
  int channel[2];
  check(::pipe(channel) == 0, "pipe");
  const pid_t child = ::fork();
  check(child >= 0, "fork");
  if (child == 0) {
    ::close(channel[0]);
    const std::string result = body();
    const char* data = result.data();
    std::size_t left = result.size();
    while (left > 0) {
      const ssize_t count = ::write(channel[1], data, left);
      if (count <= 0) break;
      data += count;
      left -= static_cast<std::size_t>(count);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string result;
  char buffer[4096];
  ssize_t count;
  while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<std::size_t>(count));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return result;
}

// Runs `body` in a child whose mount namespace has no /proc; "skip" where no such
// namespace can be made here.
inline std::string without_proc(const std::function<std::string()>& body) {
  return run_in_child([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::umount2("/proc", MNT_DETACH) != 0 || ::access("/proc/self/fd", F_OK) == 0) {
      return std::string("skip");
    }
    return body();
  });
}

inline constexpr uid_t nobody_uid = 65534;
inline constexpr gid_t nobody_gid = 65534;

// Runs `body` as an unprivileged user and returns its text; nullopt when that cannot
// be arranged. Permission bits do not bind root, so as root the body runs in a child
// that has become `nobody`.
inline std::optional<std::string> run_unprivileged(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  constexpr const char* unable = "\x01 could not drop privileges";
  std::string result = run_in_child([&] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody_gid) != 0 || ::setuid(nobody_uid) != 0) {
      return std::string(unable);
    }
    return body();
  });
  if (result == unable) return std::nullopt;
  return result;
}

}  // namespace qw::test
