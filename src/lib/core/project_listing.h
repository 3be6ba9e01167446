#pragma once
// list_project_files: every regular file below a project root, and every link and
// unlistable directory met on the way.

#include <cstddef>
#include <string>

#include "core/host_error.h"
#include "core/listing_records.h"

namespace qw {

inline constexpr const char* root_not_directory_text = "Project root is not a directory: ";
inline constexpr const char* symlink_skipped_text = "Symbolic link skipped";

// The most bytes of paths, names and messages a listing holds, and the most JSON text
// its reply may take: far beyond any real tree (200,000 files take 15 MB), well inside
// what the bridge carries and the page can parse.
inline constexpr std::size_t max_listing_reply_bytes = std::size_t{256} << 20;

// The refusal of a listing larger than `bound`.
std::string listing_too_large_text(std::size_t bound);

// Fails only when the root cannot be resolved or is not a directory, or when its
// records pass `bound` bytes (the walk then stops there); every problem below the root
// becomes a ListingError instead.
Result<ProjectListing> list_project_files(const std::string& root, std::size_t bound = max_listing_reply_bytes);

}  // namespace qw
