/*
 * Reads the arguments behind the command rows, answers calls and finds rows by name.
 * ArgumentReader parses a JSON payload once, when it is built, and words every refusal as "invalid
 * args `key` for command `name`: detail". Its required and optional helpers wrap each json reader
 * with the rules for a missing key. The answer and reject functions move the reply out of the
 * call, so each call is answered at most once. Pooled rows reach the shared WorkerPool through
 * file_command_pool and pool_key_of.
 */
#include "core/dispatcher.h"

#include "core/base64_text.h"
#include "core/free_memory.h"

namespace qw {

// A bytes payload gets an empty member set, and member refuses every key for it.
ArgumentReader::ArgumentReader(const CommandCall& call)
    : call_(call),
      members_(call.payload.form == CommandPayload::Form::json ? json::ObjectMembers::parse(call.payload.json_text)
                                                                 : json::ObjectMembers()) {}

std::string ArgumentReader::refusal(std::string_view key, std::string_view detail) const {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += call_.name;
  text += "`: ";
  text += detail;
  return text;
}

Result<std::optional<std::string_view>> ArgumentReader::member(std::string_view key) const {
  using Answer = Result<std::optional<std::string_view>>;
  if (call_.payload.form == CommandPayload::Form::bytes) {
    return Answer::failure(refusal(key, "command " + call_.name + " expected a value for key " + std::string(key) +
                                            " but the IPC call used a bytes payload"));
  }
  // A syntax error in the arguments object refuses every key, worded for whichever key is read
  // first.
  if (members_.syntax_error()) return Answer::failure(refusal(key, *members_.syntax_error()));
  return Answer(members_.find(key));
}

Result<std::optional<std::string_view>> ArgumentReader::text_member(std::string_view key) const {
  auto found = member(key);
  // Only a present member's raw JSON text is measured, before it is decoded; a missing member
  // passes through.
  if (found.ok() && found.value() && found.value()->size() > max_text_argument_bytes) {
    return Result<std::optional<std::string_view>>::failure(
        refusal(key, "longer than the " + std::to_string(max_text_argument_bytes) + " bytes of JSON text a text argument may take"));
  }
  return found;
}

template <typename Read>
auto ArgumentReader::required(std::string_view key, Result<std::optional<std::string_view>> found, Read read) const
    -> decltype(read(std::string_view())) {
  using Answer = decltype(read(std::string_view()));
  // A lookup failure is already worded and passes on unchanged; only the reader's own error is
  // wrapped by refusal.
  if (!found.ok()) return Answer::failure(found.error());
  if (!found.value()) {
    return Answer::failure(refusal(key, "command " + call_.name + " missing required key " + std::string(key)));
  }
  auto value = read(*found.value());
  if (!value.ok()) return Answer::failure(refusal(key, value.error()));
  return value;
}

template <typename Read>
auto ArgumentReader::optional(std::string_view key, Read read) const -> decltype(read(std::string_view())) {
  using Answer = decltype(read(std::string_view()));
  using Value = std::remove_cvref_t<decltype(std::declval<Answer&>().value())>;
  auto found = text_member(key);
  // A missing key becomes a default-constructed value (an empty optional) without calling read; a
  // present key, null included, is left to read.
  if (found.ok() && !found.value()) return Answer(Value());
  return required(key, std::move(found), read);
}

Result<std::string> ArgumentReader::string(std::string_view key) const {
  return required(key, text_member(key), json::read_string);
}

Result<std::optional<std::string>> ArgumentReader::optional_string(std::string_view key) const {
  return optional(key, json::read_optional_string);
}

Result<std::optional<std::string>> ArgumentReader::optional_base64(std::string_view key) const {
  using Answer = Result<std::optional<std::string>>;
  auto text = optional_string(key);
  // A refusal or an absent value returns as it is; only present text is decoded.
  if (!text.ok() || !text.value()) return text;
  auto bytes = base64_bytes(*text.value());
  if (!bytes) {
    return Answer::failure(refusal(key, "invalid value: " + json::describe_value(*members_.find(key)) +
                                            ", expected base64 text"));
  }
  return Answer(std::move(bytes));
}

Result<std::optional<std::uint64_t>> ArgumentReader::optional_count(std::string_view key) const {
  return optional(key, json::read_optional_count);
}

Result<std::vector<std::uint8_t>> ArgumentReader::bytes(std::string_view key) const {
  // bytes and elements use member, not text_member, so the size limit does not apply to them.
  return required(key, member(key), json::read_byte_array);
}

Result<std::vector<std::string_view>> ArgumentReader::elements(std::string_view key) const {
  return required(key, member(key), json::read_array_elements);
}

Result<std::reference_wrapper<HostWindow>> ArgumentReader::calling_window() const {
  using Answer = Result<std::reference_wrapper<HostWindow>>;
  if (!call_.window) return Answer::failure("the calling web view belongs to no window");
  return Answer(std::ref(*call_.window));
}

void answer_call(CommandCall& call, std::string json_text) {
  // The size is taken before the text is moved away; after a large reply, free memory is handed
  // back.
  const bool large = json_text.size() >= large_reply_bytes;
  if (auto reply = std::move(call.reply)) reply->answer(std::move(json_text));
  if (large) return_free_memory();
}

void answer_call_with_bytes(CommandCall& call, std::vector<std::uint8_t> bytes) {
  if (auto reply = std::move(call.reply)) reply->answer_bytes(std::move(bytes));
}

void answer_call_with_readings(CommandCall& call, reply::FileReadings readings) {
  if (auto reply = std::move(call.reply)) reply->answer_readings(std::move(readings));
}

void reject_call(CommandCall& call, std::string error_text) {
  if (auto reply = std::move(call.reply)) reply->reject(std::move(error_text));
}

WorkerPool& file_command_pool() {
  static WorkerPool* const pool = new WorkerPool(file_command_workers_per_key, file_command_workers);
  return *pool;
}

std::string pool_key_of(const CommandCall& call, std::string_view key) {
  // A bytes payload has no members to read, so its call is queued under the empty key.
  if (call.payload.form != CommandPayload::Form::json) return {};
  const ArgumentReader reader(call);
  auto text = reader.string(key);
  return text.ok() ? std::move(text.value()) : std::string();
}

bool dispatch_with(std::initializer_list<std::span<const CommandRow>> tables, CommandCall call) {
  for (const auto& table : tables) {
    for (const CommandRow& row : table) {
      // The call moves into the first row whose name matches, so an earlier table hides a later
      // row of the same name.
      if (row.name == call.name) {
        row.run(std::move(call));
        return true;
      }
    }
  }
  return false;
}

std::string not_found_text(std::string_view name) {
  std::string text = "Command ";
  text += name;
  text += " not found";
  return text;
}

}  // namespace qw
