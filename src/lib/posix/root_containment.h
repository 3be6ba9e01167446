#pragma once
// Whether what a read reached lies inside the project root, judged on the object itself.

#include <string_view>

#include "core/host_error.h"
#include "posix/canonical_path.h"
#include "posix/path_walk.h"

namespace qw {

// Whether `path` is `root` or lies below it, comparing whole components.
bool is_within_root(std::string_view root, std::string_view path);

// Whether the walked object lies in the root, judged on objects alone, never on a name
// (the root's name may lead elsewhere by now): an object that a walk from the root's own
// descriptor reached only by going down lies in it; any other is placed by climbing
// from the directory it was found in through ".." until the root's device and inode are
// met or the top is reached. The same with and without /proc.
Result<bool> lies_within_root(const OpenedCanonical& root, const WalkedObject& walked, bool walked_from_root);

}  // namespace qw
