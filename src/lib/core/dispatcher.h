#pragma once
// The host's side of the command bridge: matches a call's name against the command
// table, reads its arguments by key in a fixed order, runs the command's body and answers
// with its reply text or rejects with the body's error text.
//
// Adding a command is one row. Portable commands go into the list in
// core/command_table.cpp; commands whose body needs the platform (dialogs, printing)
// go into the platform layer's list (linux/platform_commands.cpp). A row names the
// body, the reply form and the arguments in reading order:
//
//   pooled_command<read_project_file, reply::byte_array_reply,
//                  arg::String<"root">, arg::String<"path">>("read_project_file"),
//
// - The body is a plain function taking the argument values in that order and
//   returning qw::Result<T>: `Result<std::vector<std::uint8_t>> read_project_file(
//   std::string root, std::string path)`. A failure's text is the rejection, unchanged.
// - The reply form turns the T of a success into JSON text (core/reply_forms.h), e.g.
//   reply::null_reply for Result<Unit>, reply::optional_string_reply for a dialog.
//   reply::byte_array_reply hands the bytes to CommandReply::answer_bytes instead, so
//   that the platform can carry them in a cheaper form than JSON text.
// - Argument kinds: arg::String<"key"> (std::string), arg::OptionalString<"key">
//   (std::optional<std::string>; missing or null is absent), arg::OptionalBase64<"key">
//   (std::optional<std::string> of the bytes that base64 text stands for; missing or
//   null is absent), arg::OptionalCount<"key"> (std::optional<std::uint64_t> of a
//   whole number; missing or null is absent), arg::Bytes<"key"> (std::vector<std::uint8_t>), arg::CallingWindow
//   (HostWindow&), arg::Each<"key", "command", Args...> (an array whose every element
//   is read as the arguments object of a call of that command: a vector of each one's
//   values or its own refusal, worded as that command's).
// - reply::file_readings_reply goes to CommandReply::answer_readings in the same way.
// - inline_command runs the body on the main thread inside the bridge's handler: only
//   for bodies that touch no file system (the dialogs have rows of their own, which
//   look at their folders on the pool first; linux/platform_commands.cpp).
//   pooled_command hands the whole call to the file-command pool at once: a bounded
//   set of workers (file_command_workers) that take calls in the order they came, at
//   most file_command_workers_per_key at once of the calls whose first argument (a
//   string: the root, the directory, the path) holds the same text. A worker reads the
//   arguments, runs the body and answers, so the window never waits on the file
//   system; a call that finds its folder's workers busy waits its turn.
//   task_command hands the whole call to a thread of its own, for a body that may block
//   for long and wait for work it posts to the main thread (the PDF export).
//   Either way even a refusal is answered after the dispatcher has returned, from that
//   thread: the platform's CommandReply is thread-safe.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/command_call.h"
#include "core/host_error.h"
#include "core/json_reader.h"
#include "core/reply_forms.h"
#include "core/worker_pool.h"

namespace qw {

// An argument key as a template argument: arg::String<"root">.
template <std::size_t N>
struct ArgumentKey {
  char text[N]{};
  constexpr ArgumentKey(const char (&key)[N]) { std::copy_n(key, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// The most JSON text a text argument (a path, a name, base64 of a name) may take: far
// beyond any path a listing gives, and refused before it is decoded or looked up.
inline constexpr std::size_t max_text_argument_bytes = std::size_t{1} << 20;

// Reads the arguments of one call; each refusal is the whole text the page receives.
class ArgumentReader {
 public:
  ArgumentReader(const CommandCall& call);

  Result<std::string> string(std::string_view key) const;
  Result<std::optional<std::string>> optional_string(std::string_view key) const;
  Result<std::optional<std::string>> optional_base64(std::string_view key) const;
  Result<std::optional<std::uint64_t>> optional_count(std::string_view key) const;
  Result<std::vector<std::uint8_t>> bytes(std::string_view key) const;
  Result<std::vector<std::string_view>> elements(std::string_view key) const;
  Result<std::reference_wrapper<HostWindow>> calling_window() const;

 private:
  // The member's raw JSON text (nullopt when missing), or the refusal for this key.
  Result<std::optional<std::string_view>> member(std::string_view key) const;
  // The same for a text kind, refused unread past max_text_argument_bytes.
  Result<std::optional<std::string_view>> text_member(std::string_view key) const;
  std::string refusal(std::string_view key, std::string_view detail) const;
  // What `read` makes of a member that must be there, each refusal worded for `key`.
  template <typename Read>
  auto required(std::string_view key, Result<std::optional<std::string_view>> found, Read read) const
      -> decltype(read(std::string_view()));
  // The same for a text member that may be missing, which reads as absent.
  template <typename Read>
  auto optional(std::string_view key, Read read) const -> decltype(read(std::string_view()));

  const CommandCall& call_;
  json::ObjectMembers members_;
};

template <typename... Args>
Result<std::tuple<typename Args::Value...>> read_arguments(const CommandCall& call);

namespace arg {

template <ArgumentKey Key>
struct String {
  using Value = std::string;
  static constexpr std::string_view key_name() { return Key.view(); }
  static Result<Value> read(const ArgumentReader& reader) { return reader.string(Key.view()); }
};

template <ArgumentKey Key>
struct OptionalString {
  using Value = std::optional<std::string>;
  static Result<Value> read(const ArgumentReader& reader) { return reader.optional_string(Key.view()); }
};

template <ArgumentKey Key>
struct OptionalBase64 {
  using Value = std::optional<std::string>;
  static Result<Value> read(const ArgumentReader& reader) { return reader.optional_base64(Key.view()); }
};

template <ArgumentKey Key>
struct OptionalCount {
  using Value = std::optional<std::uint64_t>;
  static Result<Value> read(const ArgumentReader& reader) { return reader.optional_count(Key.view()); }
};

template <ArgumentKey Key>
struct Bytes {
  using Value = std::vector<std::uint8_t>;
  static Result<Value> read(const ArgumentReader& reader) { return reader.bytes(Key.view()); }
};

template <ArgumentKey Key, ArgumentKey Command, typename... Args>
struct Each {
  using Value = std::vector<Result<std::tuple<typename Args::Value...>>>;
  static Result<Value> read(const ArgumentReader& reader) {
    auto elements = reader.elements(Key.view());
    if (!elements.ok()) return Result<Value>::failure(elements.error());
    Value values;
    values.reserve(elements.value().size());
    CommandCall element_call;
    element_call.name = Command.view();
    for (const std::string_view element : elements.value()) {
      element_call.payload.json_text = element;
      values.push_back(read_arguments<Args...>(element_call));
    }
    return values;
  }
};

struct CallingWindow {
  using Value = std::reference_wrapper<HostWindow>;
  static Result<Value> read(const ArgumentReader& reader) { return reader.calling_window(); }
};

}  // namespace arg

// Reads the arguments in order and stops at the first refusal.
template <typename... Args>
Result<std::tuple<typename Args::Value...>> read_arguments(const CommandCall& call) {
  using Values = std::tuple<typename Args::Value...>;
  const ArgumentReader reader(call);
  std::tuple<std::optional<typename Args::Value>...> slots;
  std::optional<std::string> refused;
  auto read_one = [&]<typename Arg>(std::optional<typename Arg::Value>& slot) {
    if (refused) return;
    auto value = Arg::read(reader);
    if (value.ok()) {
      slot.emplace(std::move(value.value()));
    } else {
      refused = value.error();
    }
  };
  std::apply([&](auto&... slot) { (read_one.template operator()<Args>(slot), ...); }, slots);
  if (refused) return Result<Values>::failure(std::move(*refused));
  return std::apply([](auto&... slot) { return Values(std::move(*slot)...); }, slots);
}

// Answers `call` at most once; later attempts are ignored.
void answer_call(CommandCall& call, std::string json_text);
void reject_call(CommandCall& call, std::string error_text);

void answer_call_with_bytes(CommandCall& call, std::vector<std::uint8_t> bytes);
void answer_call_with_readings(CommandCall& call, reply::FileReadings readings);

// Whether the reply form `Reply` is `Form`: byte arrays and file readings go to the
// platform's own answers instead of being written as text.
template <auto Reply, auto Form>
constexpr bool is_reply_form() {
  if constexpr (std::is_same_v<decltype(Reply), decltype(Form)>) {
    return Reply == Form;
  } else {
    return false;
  }
}

// Reads the arguments, runs the body to its end on this thread and answers.
template <auto Body, auto Reply, typename... Args>
void run_command(CommandCall call) {
  try {
    auto values = read_arguments<Args...>(call);
    if (!values.ok()) return reject_call(call, values.error());
    auto outcome = std::apply(Body, std::move(values.value()));
    if (outcome.ok()) {
      if constexpr (is_reply_form<Reply, &reply::byte_array_reply>()) {
        answer_call_with_bytes(call, std::move(outcome.value()));
      } else if constexpr (is_reply_form<Reply, &reply::file_readings_reply>()) {
        answer_call_with_readings(call, std::move(outcome.value()));
      } else {
        std::string text = Reply(std::move(outcome.value()));
        // Once written, the value goes before the reply does: a listing's records must
        // not outlive its text, nor sit in the heap when its free memory is given back.
        { auto released = std::move(outcome.value()); }
        answer_call(call, std::move(text));
      }
    } else {
      reject_call(call, outcome.error());
    }
  } catch (const std::exception& error) {
    // Out of memory for a huge reply, say: the page still gets an answer.
    reject_call(call, error.what());
  }
}

template <auto Body, auto Reply, typename... Args>
void start_command_task(CommandCall call) {
  auto owned = std::make_shared<CommandCall>(std::move(call));
  try {
    std::thread([owned] { run_command<Body, Reply, Args...>(std::move(*owned)); }).detach();
  } catch (const std::system_error& error) {
    reject_call(*owned, error.what());
  }
}

// Of one folder's calls, enough run at once for reads to overlap one another and the
// main thread's share of each reply, and no more than a file system that stops
// answering may hold; calls on other folders have workers of their own, up to the
// whole pool's bound.
inline constexpr std::size_t file_command_workers_per_key = 4;
inline constexpr std::size_t file_command_workers = 32;

// The pool behind pooled_command: made on first use and never torn down, since its
// workers may be stuck in the file system when the process ends. Work on a folder is
// submitted under the folder's text as the page sent it (pool_key_of).
WorkerPool& file_command_pool();

// The pool key of a call: the text of its string argument `key` (the root or the
// directory it works in), or "" where that cannot be read, and the call is refused at
// once anyway.
std::string pool_key_of(const CommandCall& call, std::string_view key);

// The key a pooled row's calls are queued under: its first argument's, where that is a
// string (every file command's first argument names the folder or path it works on).
template <typename... Args>
std::string pooled_call_key(const CommandCall& call) {
  if constexpr (sizeof...(Args) > 0) {
    using First = std::tuple_element_t<0, std::tuple<Args...>>;
    if constexpr (requires { First::key_name(); }) return pool_key_of(call, First::key_name());
  }
  return {};
}

template <auto Body, auto Reply, typename... Args>
void start_pooled_command(CommandCall call) {
  std::string key = pooled_call_key<Args...>(call);
  auto owned = std::make_shared<CommandCall>(std::move(call));
  auto refused =
      file_command_pool().submit(std::move(key), [owned] { run_command<Body, Reply, Args...>(std::move(*owned)); });
  if (refused) reject_call(*owned, std::move(*refused));
}

struct CommandRow {
  std::string_view name;
  void (*run)(CommandCall call);
};

template <auto Body, auto Reply, typename... Args>
constexpr CommandRow inline_command(std::string_view name) {
  return {name, &run_command<Body, Reply, Args...>};
}

template <auto Body, auto Reply, typename... Args>
constexpr CommandRow pooled_command(std::string_view name) {
  return {name, &start_pooled_command<Body, Reply, Args...>};
}

template <auto Body, auto Reply, typename... Args>
constexpr CommandRow task_command(std::string_view name) {
  return {name, &start_command_task<Body, Reply, Args...>};
}

// The portable rows (core/command_table.cpp).
std::span<const CommandRow> portable_commands();

// Runs the call by the first row whose name equals the call's name exactly, byte for
// byte. Returns false, releasing the call unanswered, when no row matches: the caller
// then rejects it with not_found_text. The platform's dispatch_command calls this with
// the portable rows and its own.
bool dispatch_with(std::initializer_list<std::span<const CommandRow>> tables, CommandCall call);

std::string not_found_text(std::string_view name);

}  // namespace qw
