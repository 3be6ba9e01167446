#pragma once
// How a command's value is written as its JSON reply.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/host_error.h"
#include "core/json_text.h"

namespace qw::reply {

inline std::string null_reply(const Unit&) { return std::string(json::null_text); }

inline std::string string_reply(const std::string& text) { return json::string_text(text); }

// A dialog's choice: the text, or null when nothing was chosen.
inline std::string optional_string_reply(const std::optional<std::string>& text) {
  return text ? json::string_text(*text) : std::string(json::null_text);
}

inline std::string byte_array_reply(const std::vector<std::uint8_t>& bytes) { return json::byte_array_text(bytes); }

}  // namespace qw::reply
