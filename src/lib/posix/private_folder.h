#pragma once
// A folder that only this process's user may enter, made beside an output target: the
// document is written or printed into it and renamed from there into place. Nobody
// else can read the document early, keep a descriptor to it, or swap it for a link or
// a FIFO, whatever they may do in the target's directory. Each folder is registered
// before it exists, so that a close at any moment can remove every one.

#include <string>

#include "core/host_error.h"
#include "posix/file_descriptor.h"

namespace qw {

// A path to a file in a private folder that goes through a descriptor of the folder
// (/proc/self/fd), held here for as long as the path is in use: renaming the folder or
// its directory, or putting something else in their place, changes nothing it names.
struct FolderEntryPath {
  std::string path;
  FileDescriptor folder;
};

inline constexpr const char* no_folder_path_text =
    "cannot print into a private folder without /proc: mount /proc to export a PDF";

struct PrivateFolderEntry;  // the folder's record in the registry

class PrivateFolder {
 public:
  // Makes the folder (mode 0700) in the directory that `target` names its file in, for
  // a document of the target's own name. Fails as creating the target itself would:
  // a missing directory, no right to write there, a target ending in "/". `owner`
  // groups folders for remove_private_folders_of.
  static Result<PrivateFolder> create_beside(const std::string& target, const void* owner = nullptr);

  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&&) = delete;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  // Removes the folder and whatever is left in it, wherever its directory has gone.
  ~PrivateFolder();

  // An O_PATH descriptor of the folder, for the *at calls on the document.
  int descriptor() const;
  // An O_PATH descriptor of the directory the folder was made in, opened when it was
  // made: where the document goes under its own name.
  int directory_descriptor() const;
  // The target's own name, which the document has in the folder too.
  const std::string& document_name() const;
  // The document's path through a descriptor of the folder of its own, for a writer
  // that goes by name and may outlive this object. Refused with no_folder_path_text
  // where the system has no /proc: a path by the folder's name could be redirected.
  Result<FolderEntryPath> held_document_path() const;
  // Creates the document, empty, and opens it for writing.
  Result<FileDescriptor> create_document() const;

 private:
  explicit PrivateFolder(PrivateFolderEntry* entry) : entry_(entry) {}
  PrivateFolderEntry* entry_;
};

// Removes the folders made for `owner` now (their exports can then only fail); their
// objects stay valid.
void remove_private_folders_of(const void* owner);

// For a process that ends right after: lets the folders being made at this moment come
// into being (for a second at most), removes every folder, and keeps any other from
// being made or removed until the process has gone.
void remove_private_folders_for_exit();

}  // namespace qw
