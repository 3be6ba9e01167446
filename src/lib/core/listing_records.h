#pragma once
// The records of a project listing, fields in the order the reply writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qw {

struct ProjectFile {
  std::string path;       // relative to the canonical root, "/"-separated, UTF-8
  std::string name;       // UTF-8
  std::string extension;  // "." + lower-cased extension, or empty
  std::uint64_t size = 0;
  // The path's stored bytes, only where they are not UTF-8: `path` then shows them with
  // U+FFFD and may be shared by other files, and the bytes name this one for reading.
  std::optional<std::string> raw_path;
};

inline constexpr const char* readdir_kind = "readdir";
inline constexpr const char* symlink_kind = "symlink";

struct ListingError {
  std::string path;
  std::string message;
  std::string kind;  // readdir_kind or symlink_kind
};

struct ProjectListing {
  std::vector<ProjectFile> files;    // path order
  std::vector<ListingError> errors;  // walk order
  // The listed root object's identity (file_identity.h's identity_text), which the
  // run's reads hand back so that they read from that object only; empty if unknown.
  std::string root_identity;
};

// One entry of a directory as the walk holds it once its directory is closed.
struct DirectoryEntry {
  std::string name;  // the stored bytes, not necessarily UTF-8
  unsigned char type = 0;  // d_type, or what a stat said where the file system did not
  std::uint64_t size = 0;  // for regular files
};

}  // namespace qw
