#pragma once
// Gives memory that the allocator holds free back to the system. A large reply (the
// listing of a project of 200,000 files makes some 100 MB of records and text) leaves
// its freed pages inside the heap, where glibc keeps them for a host that will not
// need them again.

#include <cstddef>

namespace qw {

// Replies of this many bytes and more are followed by return_free_memory.
inline constexpr std::size_t large_reply_bytes = 1 << 20;

void return_free_memory();

}  // namespace qw
