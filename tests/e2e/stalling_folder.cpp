// stalling-folder BACKING MOUNTPOINT SECONDS: mounts a mirror of BACKING at MOUNTPOINT,
// as a network share that stops answering would look: opening or creating a file whose
// name begins with "stall", and looking up anything whose name begins with
// "lookup-stall", takes SECONDS (or until the folder is unmounted); everything else
// answers at once. Prints "mounted" once the kernel has connected and "stalling PATH" as
// each such request begins; serves in the foreground until it gets SIGTERM or SIGINT,
// then unmounts.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <fuse_lowlevel.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string backing;
int stall_seconds = 0;

std::string backing_path(const char* path) { return backing + path; }

bool named_with(const char* path, const char* prefix) {
  const char* name = std::strrchr(path, '/');
  return std::strncmp(name ? name + 1 : path, prefix, std::strlen(prefix)) == 0;
}

// Holds the request for the stall's length when the path's name begins with `prefix`.
void stall_if_named(const char* path, const char* prefix) {
  if (!named_with(path, prefix)) return;
  std::printf("stalling %s\n", path);
  std::fflush(stdout);
  fuse_session* session = fuse_get_session(fuse_get_context()->fuse);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(stall_seconds);
  while (std::chrono::steady_clock::now() < until && !fuse_session_exited(session)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int answer(int result) { return result < 0 ? -errno : 0; }

void* on_init(fuse_conn_info*, fuse_config* config) {
  config->kernel_cache = 0;
  config->attr_timeout = 0;
  config->entry_timeout = 0;
  std::printf("mounted\n");
  std::fflush(stdout);
  return nullptr;
}

int on_getattr(const char* path, struct stat* info, fuse_file_info*) {
  stall_if_named(path, "lookup-stall");
  return answer(::lstat(backing_path(path).c_str(), info));
}

int on_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  DIR* dir = ::opendir(backing_path(path).c_str());
  if (!dir) return -errno;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat info {};
    info.st_ino = entry->d_ino;
    info.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (fill(buffer, entry->d_name, &info, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  ::closedir(dir);
  return 0;
}

int on_open(const char* path, fuse_file_info* file) {
  stall_if_named(path, "stall");
  const int fd = ::open(backing_path(path).c_str(), file->flags | O_CLOEXEC);
  if (fd < 0) return -errno;
  file->fh = static_cast<std::uint64_t>(fd);
  return 0;
}

int on_create(const char* path, mode_t mode, fuse_file_info* file) {
  stall_if_named(path, "stall");
  const int fd = ::open(backing_path(path).c_str(), file->flags | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) return -errno;
  file->fh = static_cast<std::uint64_t>(fd);
  return 0;
}

int on_write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  const ssize_t count = ::pwrite(static_cast<int>(file->fh), buffer, size, offset);
  return count < 0 ? -errno : static_cast<int>(count);
}

int on_fsync(const char*, int, fuse_file_info* file) { return answer(::fsync(static_cast<int>(file->fh))); }

int on_mkdir(const char* path, mode_t mode) { return answer(::mkdir(backing_path(path).c_str(), mode)); }
int on_rmdir(const char* path) { return answer(::rmdir(backing_path(path).c_str())); }
int on_unlink(const char* path) { return answer(::unlink(backing_path(path).c_str())); }
int on_rename(const char* from, const char* to, unsigned int flags) {
  return answer(::renameat2(AT_FDCWD, backing_path(from).c_str(), AT_FDCWD, backing_path(to).c_str(), flags));
}
int on_chmod(const char* path, mode_t mode, fuse_file_info*) { return answer(::chmod(backing_path(path).c_str(), mode)); }
int on_chown(const char* path, uid_t uid, gid_t gid, fuse_file_info*) {
  return answer(::lchown(backing_path(path).c_str(), uid, gid));
}
int on_truncate(const char* path, off_t size, fuse_file_info*) {
  return answer(::truncate(backing_path(path).c_str(), size));
}
int on_utimens(const char* path, const struct timespec times[2], fuse_file_info*) {
  return answer(::utimensat(AT_FDCWD, backing_path(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int on_read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
  const ssize_t count = ::pread(static_cast<int>(file->fh), buffer, size, offset);
  return count < 0 ? -errno : static_cast<int>(count);
}

int on_release(const char*, fuse_file_info* file) {
  ::close(static_cast<int>(file->fh));
  return 0;
}

int on_readlink(const char* path, char* buffer, size_t size) {
  const ssize_t count = ::readlink(backing_path(path).c_str(), buffer, size - 1);
  if (count < 0) return -errno;
  buffer[count] = '\0';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: stalling-folder BACKING MOUNTPOINT SECONDS\n");
    return 2;
  }
  // Absolute: the mount may change the working directory.
  char* absolute = ::realpath(argv[1], nullptr);
  if (!absolute) {
    std::perror(argv[1]);
    return 1;
  }
  backing = absolute;
  std::free(absolute);
  stall_seconds = std::atoi(argv[3]);
  fuse_operations operations{};
  operations.init = on_init;
  operations.getattr = on_getattr;
  operations.readdir = on_readdir;
  operations.open = on_open;
  operations.read = on_read;
  operations.release = on_release;
  operations.readlink = on_readlink;
  operations.create = on_create;
  operations.write = on_write;
  operations.fsync = on_fsync;
  operations.mkdir = on_mkdir;
  operations.rmdir = on_rmdir;
  operations.unlink = on_unlink;
  operations.rename = on_rename;
  operations.chmod = on_chmod;
  operations.chown = on_chown;
  operations.truncate = on_truncate;
  operations.utimens = on_utimens;
  // Foreground, and several threads, so that a stalled open holds up only itself.
  char program[] = "stalling-folder";
  char foreground[] = "-f";
  char others[] = "-ofsname=stalling-folder";
  char* fuse_argv[] = {program, foreground, others, argv[2], nullptr};
  return fuse_main(4, fuse_argv, &operations, nullptr);
}
