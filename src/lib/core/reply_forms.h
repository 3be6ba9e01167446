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

// Many files' outcomes in order: each one's bytes as byte_array_reply writes them, or
// {"error": its error text}.
using FileReadings = std::vector<Result<std::vector<std::uint8_t>>>;

inline std::string file_readings_reply(const FileReadings& readings) {
  std::string text = "[";
  for (const auto& reading : readings) {
    if (text.size() > 1) text += ',';
    text += reading.ok() ? byte_array_reply(reading.value()) : "{\"error\":" + json::string_text(reading.error()) + "}";
  }
  return text + "]";
}

}  // namespace qw::reply
