#pragma once
// How a command's value is written as its JSON reply.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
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

// A reply whose JSON text the body wrote itself.
inline std::string json_text_reply(std::string text) { return text; }

// A file of a batch that the call's byte budget could not carry: the page reads it again
// on its own.
struct NotCarried {};

// One file of a batch: its bytes, its error text, or NotCarried.
using FileReading = std::variant<std::vector<std::uint8_t>, std::string, NotCarried>;

// Many files' outcomes in order: each one's bytes as byte_array_reply writes them,
// {"error": its error text}, or {"notCarried":true}.
using FileReadings = std::vector<FileReading>;

inline std::string file_readings_reply(const FileReadings& readings) {
  std::string text = "[";
  for (const auto& reading : readings) {
    if (text.size() > 1) text += ',';
    if (const auto* bytes = std::get_if<0>(&reading)) {
      text += byte_array_reply(*bytes);
    } else if (const auto* error = std::get_if<1>(&reading)) {
      text += "{\"error\":" + json::string_text(*error) + "}";
    } else {
      text += "{\"notCarried\":true}";
    }
  }
  return text + "]";
}

}  // namespace qw::reply
