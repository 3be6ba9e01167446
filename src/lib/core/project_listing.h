#pragma once
// list_project_files: every regular file below a project root, and every link and
// unlistable directory met on the way.

#include <string>

#include "core/host_error.h"
#include "core/listing_records.h"

namespace qw {

inline constexpr const char* root_not_directory_text = "Project root is not a directory: ";
inline constexpr const char* symlink_skipped_text = "Symbolic link skipped";

// Fails only when the root cannot be resolved or is not a directory; every problem
// below the root becomes a ListingError instead.
Result<ProjectListing> list_project_files(const std::string& root);

}  // namespace qw
