#pragma once
// What a project root must be for anything to be read from it.

#include <optional>
#include <string>

#include "posix/canonical_path.h"

namespace qw {

// The listing's refusal of a root that is not a folder (a regular file, a link to one),
// or nothing for a folder; reads of such a root, its entries "" and "." among them, are
// refused with the same text.
std::optional<std::string> non_directory_root_refusal(const OpenedCanonical& root);

}  // namespace qw
