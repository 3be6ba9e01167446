#pragma once
// UTF-8 helpers for file names, which on Linux are arbitrary bytes.

#include <string>
#include <string_view>
#include <vector>

namespace qw::utf8 {

// The bytes as UTF-8, every ill-formed sequence (by maximal subpart) replaced with
// U+FFFD, so one odd name never breaks the reply.
std::string lossy(std::string_view bytes);

// The code points of text that is already valid UTF-8.
std::vector<char32_t> decode(std::string_view valid_utf8);

void append(std::string& out, char32_t code_point);

}  // namespace qw::utf8
