#include "posix/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "posix/canonical_path.h"
#include "posix/file_identity.h"

namespace qw {

namespace {

constexpr const char* folder_prefix = ".quirewise-";
constexpr const char* folder_suffix = ".tmp";
constexpr std::size_t folder_random_bytes = 8;
constexpr std::chrono::seconds longest_wait_at_exit{1};

// What a removal needs of a folder: its directory, its name there when it was made,
// the folder itself and its device and inode, by which it is recognised.
struct FolderHandles {
  FileDescriptor parent;  // O_PATH
  std::string name;
  FileDescriptor folder;  // O_PATH; not valid until the folder exists
  struct stat identity {};
};

}  // namespace

struct PrivateFolderEntry {
  const void* owner = nullptr;
  FolderHandles handles;
  std::string document;  // the document's name in it
  FileDescriptor lock;   // holds the folder's lock while the save lives
};

namespace {

// The registry. Its lock is only ever held for a moment, never over a call that may
// wait on a file system, except by the removal at exit, which keeps it to the end.
std::mutex registry_lock;
std::condition_variable registry_settled;
std::list<PrivateFolderEntry> registered;
int creations_under_way = 0;  // folders and documents being made
bool closing = false;

// The process is ending, and the removal at exit sees to every folder.
[[noreturn]] void wait_for_the_end(std::unique_lock<std::mutex>& hold) {
  for (;;) registry_settled.wait(hold);
}

void begin_creation(std::unique_lock<std::mutex>& hold) {
  if (closing) wait_for_the_end(hold);
  ++creations_under_way;
}

void end_creation() {
  --creations_under_way;
  registry_settled.notify_all();
}

std::string random_hex(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  if (::getrandom(buffer.data(), buffer.size(), 0) != static_cast<ssize_t>(buffer.size())) {
    // Uniqueness still comes from mkdir's refusal of a name in use and the retries.
    for (auto& b : buffer) b = static_cast<unsigned char>(::rand());
  }
  std::string text;
  for (unsigned char b : buffer) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  return text;
}

bool names_folder(const FolderHandles& folder, const std::string& name) {
  struct stat there {};
  return ::fstatat(folder.parent.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
         same_object(there, folder.identity);
}

// The folder's name in its directory now: the one it was made with, or, where someone
// has renamed it within that directory since, the one /proc gives for it.
std::optional<std::string> current_name(const FolderHandles& folder) {
  if (names_folder(folder, folder.name)) return folder.name;
  const auto path = descriptor_path(folder.folder);
  if (!path) return std::nullopt;
  const std::string name = path->substr(path->rfind('/') + 1);
  if (names_folder(folder, name)) return name;
  return std::nullopt;
}

void remove_contents(const FolderHandles& folder) {
  // A listing of its own: another removal of the same folder may be listing it too.
  const int listing = ::openat(folder.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(entries);
  for (const std::string& name : names) ::unlinkat(folder.folder.get(), name.c_str(), 0);
}

// Nothing is reported: a removal that fails leaves the least it can.
void remove_folder(const FolderHandles& folder) {
  if (!folder.folder.valid()) return;
  // A writer still at work may add a file between the emptying and the removal, and
  // someone may rename the folder between finding its name and removing it.
  for (int pass = 0; pass < 5; ++pass) {
    remove_contents(folder);
    const auto name = current_name(folder);
    if (!name) return;
    if (::unlinkat(folder.parent.get(), name->c_str(), AT_REMOVEDIR) == 0) return;
    if (errno != ENOTEMPTY && errno != ENOENT) return;
  }
}

// File systems that give every file the owner of the mount (FAT, exFAT, NTFS through
// the kernel, FUSE, SMB), where a folder made by this process need not carry its user.
constexpr std::array<unsigned long, 6> ownerless_file_systems = {
    MSDOS_SUPER_MAGIC, EXFAT_SUPER_MAGIC, 0x7366746eUL /* ntfs3 */, FUSE_SUPER_MAGIC, CIFS_SUPER_MAGIC,
    SMB2_SUPER_MAGIC};

bool keeps_owners(const FileDescriptor& fd) {
  struct statfs info {};
  if (::fstatfs(fd.get(), &info) != 0) return true;
  const auto type = static_cast<unsigned long>(info.f_type);
  return std::find(ownerless_file_systems.begin(), ownerless_file_systems.end(), type) == ownerless_file_systems.end();
}

// A folder made and opened, or the errno of the failure.
struct MadeFolder {
  FileDescriptor fd;
  FileDescriptor lock;
  struct stat info {};
  int error = 0;
};

// A save holds its folder locked (flock, which the kernel lets go when the process
// ends however it ends), so that a later save tells a folder left by a killed run from
// one in use by a live one, in this process or any other.
enum class Lock { held, taken_by_another, unsupported };

Lock lock_folder(const FileDescriptor& folder, FileDescriptor& lock) {
  lock = FileDescriptor(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lock.valid()) return Lock::unsupported;
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) return Lock::held;
  const int error = errno;
  lock.reset();
  return error == EWOULDBLOCK ? Lock::taken_by_another : Lock::unsupported;
}

// Makes the folder `name` in `parent` and opens it. Someone who may rename entries
// there can put a folder of their own in its place before it opens: what opens must be
// a directory, no link, and this user's where the file system keeps owners; else
// ESTALE, and the caller tries another name. (The folder taken away stays where it was
// taken, empty: it was never opened, so nothing tells which it is.)
MadeFolder make_own_folder(const FileDescriptor& parent, const std::string& name) {
  MadeFolder made;
  if (::mkdirat(parent.get(), name.c_str(), 0700) != 0) {
    made.error = errno;
    return made;
  }
  made.fd = FileDescriptor(::openat(parent.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!made.fd.valid() || ::fstat(made.fd.get(), &made.info) != 0 ||
      (made.info.st_uid != ::geteuid() && keeps_owners(made.fd))) {
    made.fd.reset();
    made.error = ESTALE;
    return made;
  }
  // Locked, and still there under its name once locked: a later save that found it
  // unlocked in the moment before may have removed it (a file system without locks
  // leaves it unlocked, and such folders are never taken for stale).
  struct stat there {};
  if (lock_folder(made.fd, made.lock) == Lock::taken_by_another ||
      ::fstatat(parent.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !same_object(there, made.info)) {
    made.fd.reset();
    made.lock.reset();
    made.error = ESTALE;
  }
  return made;
}

FileDescriptor duplicate(const FileDescriptor& fd) { return FileDescriptor(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0)); }

bool is_folder_name(const std::string& name) {
  const std::string_view prefix = folder_prefix, suffix = folder_suffix;
  if (name.size() != prefix.size() + 2 * folder_random_bytes + suffix.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  const std::string_view random = std::string_view(name).substr(prefix.size(), 2 * folder_random_bytes);
  return random.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::vector<std::string> folder_names_in(const FileDescriptor& directory) {
  std::vector<std::string> names;
  const int listing = ::openat(directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (is_folder_name(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(entries);
  return names;
}

// Removes the folders of our naming in `directory` that earlier runs of this user left
// (killed, or the power gone): a folder of this user's whose lock nobody holds. A folder
// of anyone else's, a link, one whose lock is held or cannot be taken stays.
void remove_stale_folders(const FileDescriptor& directory) {
  for (const std::string& name : folder_names_in(directory)) {
    FolderHandles stale{duplicate(directory), name, FileDescriptor(), {}};
    stale.folder = FileDescriptor(::openat(directory.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!stale.parent.valid() || !stale.folder.valid() || ::fstat(stale.folder.get(), &stale.identity) != 0 ||
        stale.identity.st_uid != ::geteuid()) {
      continue;
    }
    FileDescriptor lock;
    if (lock_folder(stale.folder, lock) != Lock::held) continue;
    remove_folder(stale);  // under the lock, which a save making it anew waits to see
  }
}

void unregister(PrivateFolderEntry* entry) {
  registered.remove_if([&](const PrivateFolderEntry& each) { return &each == entry; });
}

// `name` in the folder behind `folder` through /proc, where the kernel resolves the
// descriptor there.
std::optional<std::string> path_through(const FileDescriptor& folder, const std::string& name) {
  const std::string through = proc_descriptor_path(folder);
  struct stat held {}, reached {};
  if (::fstat(folder.get(), &held) != 0 || ::stat(through.c_str(), &reached) != 0 || !same_object(held, reached)) {
    return std::nullopt;
  }
  return through + "/" + name;
}

}  // namespace

Result<PrivateFolder> PrivateFolder::create_beside(const std::string& target, const void* owner) {
  using Made = Result<PrivateFolder>;
  if (holds_nul(target)) return Made::failure(std::string(nul_in_path_text));
  // What creating the target itself would have said.
  if (target.empty()) return Made::failure(os_error_text(ENOENT));
  if (target.back() == '/') return Made::failure(os_error_text(EISDIR));
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  FileDescriptor parent(::open(directory.empty() ? "." : directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) return Made::failure(last_os_error_text());

  // Registered before it exists, and counted while it comes into being, so that the
  // removal at exit either sees it or keeps it from being made.
  std::unique_lock hold(registry_lock);
  begin_creation(hold);
  PrivateFolderEntry& entry = registered.emplace_back();
  entry.owner = owner;
  entry.handles.parent = std::move(parent);
  entry.document = target.substr(slash == std::string::npos ? 0 : slash + 1);
  const auto fail = [&](int error) {
    unregister(&entry);
    end_creation();
    return Made::failure(os_error_text(error));
  };
  for (int attempt = 0;; ++attempt) {
    entry.handles.name = folder_prefix + random_hex(folder_random_bytes) + folder_suffix;
    const std::string name = entry.handles.name;
    hold.unlock();
    MadeFolder made = make_own_folder(entry.handles.parent, name);
    hold.lock();
    if (made.fd.valid()) {
      entry.handles.folder = std::move(made.fd);
      entry.lock = std::move(made.lock);
      entry.handles.identity = made.info;
      break;
    }
    // A name in use, or a folder someone else took meanwhile: another name. One who
    // takes every folder made gets "Permission denied".
    if (made.error != EEXIST && made.error != ESTALE) return fail(made.error);
    if (attempt == 100) return fail(made.error == ESTALE ? EACCES : made.error);
  }
  end_creation();
  hold.unlock();
  // Its own folder is locked by now, like that of every save still at work.
  remove_stale_folders(entry.handles.parent);
  return PrivateFolder(&entry);
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : entry_(std::exchange(other.entry_, nullptr)) {}

PrivateFolder::~PrivateFolder() {
  if (!entry_) return;
  // The descriptors are this object's to close, so they stay valid while it removes.
  remove_folder(entry_->handles);
  std::unique_lock hold(registry_lock);
  if (closing) wait_for_the_end(hold);  // the removal at exit may be using them
  unregister(entry_);
}

int PrivateFolder::descriptor() const { return entry_->handles.folder.get(); }

int PrivateFolder::directory_descriptor() const { return entry_->handles.parent.get(); }

const std::string& PrivateFolder::document_name() const { return entry_->document; }

Result<FolderEntryPath> PrivateFolder::held_document_path() const {
  FileDescriptor held = duplicate(entry_->handles.folder);
  if (!held.valid()) return Result<FolderEntryPath>::failure(last_os_error_text());
  auto path = path_through(held, entry_->document);
  if (!path) return Result<FolderEntryPath>::failure(no_folder_path_text);
  return FolderEntryPath{std::move(*path), std::move(held)};
}

Result<FileDescriptor> PrivateFolder::create_document() const {
  std::unique_lock hold(registry_lock);
  begin_creation(hold);
  hold.unlock();
  FileDescriptor fd(::openat(descriptor(), entry_->document.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  const int error = errno;
  hold.lock();
  end_creation();
  if (!fd.valid()) return Result<FileDescriptor>::failure(os_error_text(error));
  return fd;
}

void remove_private_folders_of(const void* owner) {
  // Copies of the descriptors, so that an export ending meanwhile may close its own.
  std::vector<FolderHandles> chosen;
  {
    const std::lock_guard hold(registry_lock);
    if (closing) return;
    for (const PrivateFolderEntry& entry : registered) {
      if (entry.owner != owner || !entry.handles.folder.valid()) continue;
      FolderHandles copy{duplicate(entry.handles.parent), entry.handles.name, duplicate(entry.handles.folder),
                         entry.handles.identity};
      if (copy.parent.valid() && copy.folder.valid()) chosen.push_back(std::move(copy));
    }
  }
  for (const FolderHandles& folder : chosen) remove_folder(folder);
}

void remove_private_folders_for_exit() {
  std::unique_lock hold(registry_lock);
  closing = true;
  registry_settled.wait_for(hold, longest_wait_at_exit, [] { return creations_under_way == 0; });
  for (const PrivateFolderEntry& entry : registered) remove_folder(entry.handles);
  // Never unlocked: from here on nothing is made, and nothing unregistered.
  hold.release();
}

}  // namespace qw
