#pragma once
// Whether what a read reached lies inside the project root, judged on the object itself.

#include <string_view>

#include "core/host_error.h"
#include "posix/canonical_path.h"
#include "posix/path_walk.h"

namespace qw {

// Whether `path` is `root` or lies below it, comparing whole components.
bool is_within_root(std::string_view root, std::string_view path);

// Whether the walked object lies in the root: by the path the
// kernel gives for the object; where it gives none, by climbing from the object's
// directory through ".." until the root's device and inode are met or the top is
// reached. Never by looking a path up again, which a link swapped in meanwhile would
// redirect.
Result<bool> lies_within_root(const OpenedCanonical& root, const WalkedObject& walked);

}  // namespace qw
