#pragma once
// One command call from the page, as the platform layer hands it to the dispatcher.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/json_text.h"
#include "core/reply_forms.h"

namespace qw {

// The platform layer's window; the core only passes it on to the commands that need it.
class HostWindow;

// Answers one call. The platform implements it so that it may be used from any thread.
class CommandReply {
 public:
  virtual ~CommandReply() = default;
  // The page receives the value that `json_text` denotes.
  virtual void answer(std::string json_text) = 0;
  // The page receives the array of numbers that json::byte_array_text(bytes) denotes; a
  // platform may carry the bytes more cheaply than as text.
  virtual void answer_bytes(std::vector<std::uint8_t> bytes) { answer(json::byte_array_text(bytes)); }
  // The page receives the array that reply::file_readings_reply(readings) denotes; a
  // platform may carry each file's bytes as answer_bytes would.
  virtual void answer_readings(reply::FileReadings readings) { answer(reply::file_readings_reply(readings)); }
  // The page's call fails with an Error whose message is `error_text`.
  virtual void reject(std::string error_text) = 0;
};

struct CommandPayload {
  enum class Form { json, bytes };
  Form form = Form::json;
  std::string json_text;  // the arguments object as JSON text (Form::json only)
};

struct CommandCall {
  std::string name;
  CommandPayload payload;
  HostWindow* window = nullptr;  // the window whose web view made the call
  std::unique_ptr<CommandReply> reply;
};

}  // namespace qw
