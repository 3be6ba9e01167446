#pragma once
// Locale-independent full Unicode lower-casing, as the page's String.toLowerCase does.

#include <string>
#include <string_view>

namespace qw {

// Every character by its full lower-case mapping (one character may become several),
// and a capital sigma as the final sigma where it ends a word. `valid_utf8` must be
// well-formed.
std::string lower_case_full(std::string_view valid_utf8);

}  // namespace qw
