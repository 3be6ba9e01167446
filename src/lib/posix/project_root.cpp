/*
 * Refuses, with the not-a-directory text and the root's path, a root whose descriptor fstat fails
 * on or shows as no folder.
 */
#include "posix/project_root.h"

#include <sys/stat.h>

#include "core/project_listing.h"
#include "core/utf8_text.h"

namespace qw {

std::optional<std::string> non_directory_root_refusal(const OpenedCanonical& root) {
  struct stat info {};
  if (::fstat(root.fd.get(), &info) == 0 && S_ISDIR(info.st_mode)) return std::nullopt;
  return root_not_directory_text + utf8::lossy(root.path);
}

}  // namespace qw
