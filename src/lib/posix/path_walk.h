#pragma once
// Looking a path up one name at a time from an opened directory, with descriptors that
// grant no access: a path of any length resolves, and nothing met on the way is opened
// for reading or otherwise disturbed (a FIFO's writer is not released, a device not
// opened).

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "core/host_error.h"
#include "posix/file_descriptor.h"

namespace qw {

struct WalkedObject {
  FileDescriptor object;     // O_PATH, links resolved
  FileDescriptor directory;  // O_PATH, the directory `object` was found in, by `name`;
                             // not valid when the object is where the walk started
  std::string name;          // never a link
  struct stat info {};       // the object's fstat
  // Whether every step went down into the directory it looked in: no "..", no link to
  // an absolute path. Such an object lies below where the walk started.
  bool only_descended = true;
};

// Looks `path` ("/"-separated, empty names dropped) up from the directory `start` as the
// kernel's own lookup would: symbolic links followed (at most 40), a link's target
// taken from the directory that holds the link or from "/", ".." by the real parent, a
// trailing "/" (of `path` or of a link's target) only onto a directory.
// Fails with the system's text of the first step that fails.
Result<WalkedObject> walk_path(const FileDescriptor& start, std::string_view path);

// Opens the walked object for reading: that very object, through /proc/self/fd, or where
// there is no /proc, by its name in the directory it was found in, refused unless that
// gives the object's device and inode.
Result<FileDescriptor> open_walked_for_reading(const WalkedObject& walked);

}  // namespace qw
