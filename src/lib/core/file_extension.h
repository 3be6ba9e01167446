#pragma once

#include <string>
#include <string_view>

namespace qw {

// "." + the lower-cased text after the last dot of a UTF-8 file name; empty when the
// name has no dot, its last dot is its first character, or it is "..".
// Main.RS -> .rs, .gitignore -> "", ..config -> .config, "name." -> ".".
std::string file_extension(std::string_view name);

}  // namespace qw
