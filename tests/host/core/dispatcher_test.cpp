/*
 * Tests the command dispatcher against a table of small bodies, each row built once to run inline
 * on the caller and once on the file-command pool, plus one task command that takes the calling
 * window. dispatch wraps a name, payload and window into a CommandCall whose RecordingReply stores
 * the answer or refusal in a shared Outcome; settles waits for that outcome from whichever thread
 * replied. Bodies count their runs in body_runs, so tests can show that bad arguments are refused
 * before any body runs. Gate holds pooled bodies so tests can count how many run at once.
 */
#include "core/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/json_text.h"
#include "test_tree.h"

namespace qw {
namespace {

// Shared by the test and the reply, which may run on a pool thread, so its fields are read and
// written under lock; answers lets a test check there was exactly one reply.
struct Outcome {
  std::mutex lock;
  int answers = 0;
  std::string answered;  // JSON text of an answer
  std::string rejected;  // text of a rejection
  // Set by answer only: whether the records a body returned were still alive when the JSON reply
  // was handed over.
  bool records_held_at_answer = false;
  // Fulfilled on the first reply only, since a promise can be set once; a later reply still raises
  // answers.
  std::promise<void> settled;
};

// Stands in for a listing's records, which may be large: is any still alive?
std::weak_ptr<int> records_held;

// Records whichever of answer or reject the dispatcher calls; one of answered and rejected is
// filled and the other is left empty.
class RecordingReply : public CommandReply {
 public:
  explicit RecordingReply(std::shared_ptr<Outcome> outcome) : outcome_(std::move(outcome)) {}
  void answer(std::string json_text) override {
    // Checked before the text is stored: if records_held has not expired, the dispatcher kept the
    // body's value alive past making the reply.
    outcome_->records_held_at_answer = !records_held.expired();
    settle(std::move(json_text), {});
  }
  void reject(std::string error_text) override { settle({}, std::move(error_text)); }

 private:
  void settle(std::string answered, std::string rejected) {
    std::lock_guard guard(outcome_->lock);
    outcome_->answered = std::move(answered);
    outcome_->rejected = std::move(rejected);
    if (++outcome_->answers == 1) outcome_->settled.set_value();
  }
  std::shared_ptr<Outcome> outcome_;
};

// Atomic because pooled bodies raise it on worker threads while the test reads it.
std::atomic<int> body_runs = 0;
// Its address is passed as the calling window in every call made with a window, and print_window
// checks that the same address reaches it.
int window_stand_in = 0;

// Answers root|path, so the reply shows that both arguments arrived and in which order, such as
// /p|src/a.c.
Result<std::string> join_paths(std::string root, std::string path) {
  ++body_runs;
  return root + "|" + path;
}

Result<std::optional<std::string>> start_folder(std::string name, std::optional<std::string> folder) {
  ++body_runs;
  // A missing or null folder gives an empty optional, which the optional-string reply writes as
  // null.
  if (!folder) return std::optional<std::string>();
  return std::optional<std::string>(name + "@" + *folder);
}

Result<std::string> write_file(std::string directory, std::string file_name, std::vector<std::uint8_t> bytes) {
  ++body_runs;
  // A slash in the name fails with text that the dispatcher must pass on unchanged.
  if (file_name.find('/') != std::string::npos) return Result<std::string>::failure("Invalid file name: " + file_name);
  // For example /o, x.docx and an empty byte array answer /o/x.docx:0.
  return directory + "/" + file_name + ":" + std::to_string(bytes.size());
}

Result<std::vector<std::uint8_t>> echo_bytes(std::vector<std::uint8_t> bytes) {
  ++body_runs;
  return bytes;
}

Result<Unit> nothing() {
  ++body_runs;
  return Unit{};
}

Result<std::string> print_window(HostWindow& window, std::string directory, std::string file_name) {
  ++body_runs;
  EXPECT_EQ(static_cast<void*>(&window), static_cast<void*>(&window_stand_in));
  return directory + "/" + file_name + " printed";
}

struct Records {
  std::shared_ptr<int> held = std::make_shared<int>(0);
};

// Publishes the holder to records_held and then returns the records by value; records_held expires
// only once every copy the dispatcher made is gone.
Result<Records> list_records() {
  Records records;
  records_held = records.held;
  return records;
}

// Ignores the records and always writes the same empty listing.
std::string records_reply(const Records&) { return "{\"files\":[]}"; }

// Runs on the worker that the gate holds until it opens; counts how many run at once.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  // running is how many bodies wait at the gate now and most_running its peak; last_thread is the
  // thread of the latest arrival, so a test can see bodies run off its own thread.
  int running = 0;
  int most_running = 0;
  std::thread::id last_thread;
};
// One gate for the whole test binary, so each test that uses it first resets open and
// most_running.
Gate gate;

// Counts itself in under the lock and notifies before waiting, so a test waiting on changed sees
// each arrival; the predicate ignores spurious wakeups and lets every holder go once open is set.
Result<Unit> wait_at_gate() {
  std::unique_lock guard(gate.lock);
  gate.last_thread = std::this_thread::get_id();
  gate.most_running = std::max(gate.most_running, ++gate.running);
  gate.changed.notify_all();
  gate.changed.wait(guard, [] { return gate.open; });
  --gate.running;
  return Unit{};
}

// Held at the gate when its folder is the stalled one, as a read on a share that has
// stopped answering would be; at once anywhere else.
Result<Unit> wait_in_folder(std::string root) {
  // Only the exact root /stalled is held; /local and any other root return at once.
  if (root == "/stalled") return wait_at_gate();
  return Unit{};
}

// The same rows run inline or on the file-command pool: either way every call must
// get the same answer or refusal, exactly once.
template <bool Pooled, auto Body, auto Reply, typename... Args>
constexpr CommandRow row(std::string_view name) {
  // Chosen at compile time, so each table has only one kind of row for these bodies.
  if constexpr (Pooled) {
    return pooled_command<Body, Reply, Args...>(name);
  } else {
    return inline_command<Body, Reply, Args...>(name);
  }
}

template <bool Pooled>
std::vector<CommandRow> table() {
  // Eight rows differ between the two tables; the task command is neither inline nor pooled, so
  // both tables carry the same row for it.
  return {
      row<Pooled, join_paths, reply::string_reply, arg::String<"root">, arg::String<"path">>("read_project_file"),
      row<Pooled, start_folder, reply::optional_string_reply, arg::String<"defaultName">,
          arg::OptionalString<"defaultDir">>("pick_save_path"),
      row<Pooled, write_file, reply::string_reply, arg::String<"directory">, arg::String<"fileName">,
          arg::Bytes<"bytes">>("save_output_file_in_directory"),
      row<Pooled, echo_bytes, reply::byte_array_reply, arg::Bytes<"bytes">>("echo_bytes"),
      row<Pooled, nothing, reply::null_reply>("pick_project_directory"),
      row<Pooled, list_records, records_reply>("list_project_files"),
      row<Pooled, wait_at_gate, reply::null_reply>("wait_at_gate"),
      row<Pooled, wait_in_folder, reply::null_reply, arg::String<"root">>("wait_in_folder"),
      task_command<print_window, reply::string_reply, arg::CallingWindow, arg::String<"directory">,
                   arg::String<"fileName">>("save_pdf_in_directory"),
  };
}

// Built once before any test runs; rows is the table dispatch uses by default.
const std::vector<CommandRow> rows = table<false>();
const std::vector<CommandRow> pooled_rows = table<true>();

struct Dispatched {
  bool matched = false;
  std::shared_ptr<Outcome> outcome;
};

Dispatched dispatch(std::string name, std::string json, bool with_window = true,
                    CommandPayload::Form form = CommandPayload::Form::json,
                    std::span<const CommandRow> table = rows) {
  // Returns whether a row matched, together with the outcome that will hold the reply. Inline rows
  // reply before this returns; pooled and task rows may reply later from another thread.
  Dispatched result;
  result.outcome = std::make_shared<Outcome>();
  CommandCall call;
  call.name = std::move(name);
  call.payload = {form, std::move(json)};
  // Without a window the call carries a null pointer, which task commands refuse.
  call.window = with_window ? reinterpret_cast<HostWindow*>(&window_stand_in) : nullptr;
  call.reply = std::make_unique<RecordingReply>(result.outcome);
  result.matched = dispatch_with({table}, std::move(call));
  return result;
}

// Waits for the one answer of a call that may come from another thread.
bool settles(const Dispatched& result) {
  // Ten seconds bounds a hang. A promise gives out its future only once, so each outcome is waited
  // on a single time.
  return result.outcome->settled.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

const std::vector<CommandRow>& rows_of(bool pooled) { return pooled ? pooled_rows : rows; }

struct RefusalCase {
  std::string command;
  std::string payload;
  std::string rejection;
};

TEST(Dispatcher, RefusesBadArgumentsBeforeTheBodyRuns) {
  // The key named is the first bad one in the command's argument order, root before path, whatever
  // order the payload uses; keys are matched case-sensitively, and a payload that is not an
  // object, or JSON cut short, is blamed on the first key.
  const std::vector<RefusalCase> cases = {
      {"read_project_file", R"({})",
       "invalid args `root` for command `read_project_file`: command read_project_file missing required key root"},
      {"read_project_file", R"({"path":"a.c"})",
       "invalid args `root` for command `read_project_file`: command read_project_file missing required key root"},
      {"read_project_file", R"({"root":"/p"})",
       "invalid args `path` for command `read_project_file`: command read_project_file missing required key path"},
      {"read_project_file", R"({"Root":"/p","path":"a"})",
       "invalid args `root` for command `read_project_file`: command read_project_file missing required key root"},
      {"read_project_file", R"({"root":null,"path":"a"})",
       "invalid args `root` for command `read_project_file`: invalid type: null, expected a string"},
      {"read_project_file", R"({"root":"/p","path":5})",
       "invalid args `path` for command `read_project_file`: invalid type: integer `5`, expected a string"},
      {"read_project_file", R"({"root":["/p"],"path":"a"})",
       "invalid args `root` for command `read_project_file`: invalid type: sequence, expected a string"},
      {"read_project_file", R"({"root":"/p","path":true})",
       "invalid args `path` for command `read_project_file`: invalid type: boolean `true`, expected a string"},
      {"read_project_file", R"([1,2])",
       "invalid args `root` for command `read_project_file`: command read_project_file missing required key root"},
      {"read_project_file", R"("root")",
       "invalid args `root` for command `read_project_file`: command read_project_file missing required key root"},
      {"read_project_file", R"({"root":"/p",)",
       "invalid args `root` for command `read_project_file`: unexpected end of input at position 14"},
      {"read_project_file", R"({"root":"\udc00","path":"a"})",
       "invalid args `root` for command `read_project_file`: lone surrogate in \\u escape at position 8"},
      {"pick_save_path", R"({"defaultName":"a.docx","defaultDir":5})",
       "invalid args `defaultDir` for command `pick_save_path`: invalid type: integer `5`, expected a string"},
      {"pick_save_path", R"({"defaultDir":"/tmp"})",
       "invalid args `defaultName` for command `pick_save_path`: command pick_save_path missing required key "
       "defaultName"},
      {"save_output_file_in_directory", R"({"directory":"/o","fileName":"x.docx","bytes":[1,256]})",
       "invalid args `bytes` for command `save_output_file_in_directory`: invalid value: integer `256`, expected u8"},
      {"save_output_file_in_directory", R"({"directory":"/o","fileName":"x.docx","bytes":[-1]})",
       "invalid args `bytes` for command `save_output_file_in_directory`: invalid value: integer `-1`, expected u8"},
      {"save_output_file_in_directory", R"({"directory":"/o","fileName":"x.docx","bytes":[0,1.5]})",
       "invalid args `bytes` for command `save_output_file_in_directory`: invalid type: floating point `1.5`, "
       "expected u8"},
      {"save_output_file_in_directory", R"({"directory":"/o","fileName":"x.docx","bytes":[1e2]})",
       "invalid args `bytes` for command `save_output_file_in_directory`: invalid type: floating point `1e2`, "
       "expected u8"},
      {"save_output_file_in_directory", R"({"directory":"/o","fileName":"x.docx","bytes":[1,"2"]})",
       "invalid args `bytes` for command `save_output_file_in_directory`: invalid type: string \"2\", expected u8"},
      {"save_output_file_in_directory", R"({"directory":"/o","fileName":"x.docx","bytes":[null]})",
       "invalid args `bytes` for command `save_output_file_in_directory`: invalid type: null, expected u8"},
      {"save_output_file_in_directory", R"({"directory":"/o","fileName":"x.docx","bytes":[[1]]})",
       "invalid args `bytes` for command `save_output_file_in_directory`: invalid type: sequence, expected u8"},
      {"save_output_file_in_directory", R"({"directory":"/o","fileName":"x.docx","bytes":[99999999999999999999]})",
       "invalid args `bytes` for command `save_output_file_in_directory`: invalid value: integer "
       "`99999999999999999999`, expected u8"},
      {"save_output_file_in_directory", R"({"directory":"/o","fileName":"x.docx","bytes":{"0":1}})",
       "invalid args `bytes` for command `save_output_file_in_directory`: invalid type: map, expected a sequence"},
      {"save_output_file_in_directory", R"({"directory":"/o","fileName":"x.docx","bytes":"AAEC"})",
       "invalid args `bytes` for command `save_output_file_in_directory`: invalid type: string \"AAEC\", expected a "
       "sequence"},
      {"save_output_file_in_directory", R"({"directory":"/o","fileName":"x.docx"})",
       "invalid args `bytes` for command `save_output_file_in_directory`: command save_output_file_in_directory "
       "missing required key bytes"},
  };
  for (const bool pooled : {false, true}) {
    for (const auto& c : cases) {
      // Reset for each case, so a body run by any call in it, inline or pooled, would show here.
      body_runs = 0;
      auto result = dispatch(c.command, c.payload, true, CommandPayload::Form::json, rows_of(pooled));
      EXPECT_TRUE(result.matched) << c.payload;
      ASSERT_TRUE(settles(result)) << c.payload;
      std::lock_guard guard(result.outcome->lock);
      EXPECT_EQ(result.outcome->answers, 1) << c.payload;
      EXPECT_EQ(result.outcome->rejected, c.rejection) << pooled << c.payload;
      EXPECT_EQ(body_runs, 0) << c.payload;
    }
  }
}

TEST(Dispatcher, RefusesABytesPayloadForJsonArguments) {
  // Inline rows reply before dispatch returns, so the outcome is read without waiting.
  auto result = dispatch("read_project_file", "", true, CommandPayload::Form::bytes);
  EXPECT_EQ(result.outcome->rejected,
            "invalid args `root` for command `read_project_file`: command read_project_file expected a value for key "
            "root but the IPC call used a bytes payload");
  // A command without arguments does not care what the payload is.
  auto bare = dispatch("pick_project_directory", "", true, CommandPayload::Form::bytes);
  EXPECT_EQ(bare.outcome->answered, "null");
}

struct ReplyCase {
  std::string command;
  std::string payload;
  std::string answered;
};

TEST(Dispatcher, AnswersInTheCommandsReplyForm) {
  const std::vector<ReplyCase> cases = {
      {"read_project_file", R"({"root":"/p","path":"src/a.c"})", R"("/p|src/a.c")"},
      // Keys nobody reads are ignored; white space between tokens is allowed.
      {"read_project_file", R"( { "extra" : [1,{"x":null}], "path" : "b", "root" : "/q" } )", R"("/q|b")"},
      {"read_project_file", R"({"root":"C:\\dir \"x\"\n","path":"\u4e2d\ud83d\ude00/"})",
       R"("C:\\dir \"x\"\n|中😀/")"},
      {"read_project_file", R"({"root":"\u0000\u001b","path":"\/"})", R"("\u0000\u001b|/")"},
      {"pick_save_path", R"({"defaultName":"a.docx"})", "null"},
      {"pick_save_path", R"({"defaultName":"a.docx","defaultDir":null})", "null"},
      {"pick_save_path", R"({"defaultName":"a.docx","defaultDir":"/home"})", R"("a.docx@/home")"},
      {"save_output_file_in_directory", R"({"directory":"/o","fileName":"x.docx","bytes":[]})", R"("/o/x.docx:0")"},
      {"echo_bytes", R"({"bytes":[0, 9,10,99,100,255]})", "[0,9,10,99,100,255]"},
      {"echo_bytes", R"({"bytes":[]})", "[]"},
      {"pick_project_directory", R"({})", "null"},
  };
  for (const bool pooled : {false, true}) {
    for (const auto& c : cases) {
      auto result = dispatch(c.command, c.payload, true, CommandPayload::Form::json, rows_of(pooled));
      ASSERT_TRUE(settles(result)) << c.payload;
      std::lock_guard guard(result.outcome->lock);
      EXPECT_EQ(result.outcome->answers, 1) << c.payload;
      EXPECT_EQ(result.outcome->rejected, "") << c.payload;
      EXPECT_EQ(result.outcome->answered, c.answered) << pooled << c.payload;
    }
  }
}

TEST(Dispatcher, LetsTheValueGoBeforeItsReplyIsSent) {
  for (const bool pooled : {false, true}) {
    auto result = dispatch("list_project_files", "{}", true, CommandPayload::Form::json, rows_of(pooled));
    ASSERT_TRUE(settles(result));
    std::lock_guard guard(result.outcome->lock);
    EXPECT_EQ(result.outcome->answered, R"({"files":[]})");
    // Both inline and pooled, the records must be gone before the reply is sent, so a listing's
    // records are not held while its JSON goes out.
    EXPECT_FALSE(result.outcome->records_held_at_answer);
  }
}

TEST(Dispatcher, RejectsWithTheBodysErrorTextUnchanged) {
  for (const bool pooled : {false, true}) {
    auto result = dispatch("save_output_file_in_directory", R"({"directory":"/o","fileName":"a/b","bytes":[1]})",
                           true, CommandPayload::Form::json, rows_of(pooled));
    ASSERT_TRUE(settles(result));
    std::lock_guard guard(result.outcome->lock);
    EXPECT_EQ(result.outcome->answers, 1);
    EXPECT_EQ(result.outcome->answered, "");
    // The body's own failure text, with no invalid-args framing around it.
    EXPECT_EQ(result.outcome->rejected, "Invalid file name: a/b");
  }
}

TEST(Dispatcher, PooledCommandsLeaveTheCallerAtOnceAndRunAFewAtATime) {
  {
    std::lock_guard guard(gate.lock);
    gate.open = false;
    gate.most_running = 0;
  }
  // Twice as many calls as workers, each held at the gate: every dispatch returns at
  // once, the bound's worth run, and the rest wait for a free worker.
  std::vector<Dispatched> calls;
  for (std::size_t i = 0; i < 2 * file_command_workers_per_key; ++i) {
    calls.push_back(dispatch("wait_at_gate", "{}", true, CommandPayload::Form::json, pooled_rows));
  }
  {
    std::unique_lock guard(gate.lock);
    // Waits until exactly the pool's bound are held at the gate; the predicate is checked again on
    // each notify from wait_at_gate.
    ASSERT_TRUE(gate.changed.wait_for(guard, std::chrono::seconds(10), [] {
      return gate.running == static_cast<int>(file_command_workers_per_key);
    }));
    // The latest body ran on a worker, not on the test's thread.
    EXPECT_NE(gate.last_thread, std::this_thread::get_id());
  }
  // Gives any extra worker time to start; running must still equal the bound, so the other half of
  // the calls wait in a queue.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard guard(gate.lock);
    EXPECT_EQ(gate.running, static_cast<int>(file_command_workers_per_key));
  }
  for (const auto& call : calls) {
    std::lock_guard guard(call.outcome->lock);
    // No call settles while its body is held.
    EXPECT_EQ(call.outcome->answers, 0);
  }
  {
    std::lock_guard guard(gate.lock);
    gate.open = true;
    gate.changed.notify_all();
  }
  for (const auto& call : calls) {
    ASSERT_TRUE(settles(call));
    std::lock_guard guard(call.outcome->lock);
    EXPECT_EQ(call.outcome->answers, 1);
    EXPECT_EQ(call.outcome->answered, "null");
  }
  std::lock_guard guard(gate.lock);
  // The peak never passed the bound, even as queued calls started after the gate opened.
  EXPECT_EQ(gate.most_running, static_cast<int>(file_command_workers_per_key));
}

TEST(Dispatcher, CallsOnAStalledFolderHoldOnlyThatFoldersWorkers) {
  {
    std::lock_guard guard(gate.lock);
    gate.open = false;
    gate.most_running = 0;
  }
  // The page's read-ahead: 64 reads in flight on one share that stopped answering.
  std::vector<Dispatched> stalled;
  for (int i = 0; i < 64; ++i) {
    stalled.push_back(dispatch("wait_in_folder", R"({"root":"/stalled"})", true, CommandPayload::Form::json, pooled_rows));
  }
  {
    std::unique_lock guard(gate.lock);
    // Once the bound's worth of /stalled calls are held, the rest of the 64 wait queued behind
    // them.
    ASSERT_TRUE(gate.changed.wait_for(guard, std::chrono::seconds(10), [] {
      return gate.running == static_cast<int>(file_command_workers_per_key);
    }));
  }
  // Calls on other folders, and of other commands, are answered meanwhile.
  const std::vector<std::pair<std::string, std::string>> others = {
      {"wait_in_folder", R"({"root":"/local"})"},
      {"read_project_file", R"({"root":"/local","path":"a.c"})"},
      {"save_output_file_in_directory", R"({"directory":"/out","fileName":"x.docx","bytes":[1]})"},
      {"list_project_files", R"({"root":"/local"})"},
  };
  // Each must settle within the ten seconds while /stalled still holds its workers;
  // list_project_files takes no arguments, so its root key is ignored.
  for (const auto& [command, payload] : others) {
    auto other = dispatch(command, payload, true, CommandPayload::Form::json, pooled_rows);
    ASSERT_TRUE(settles(other)) << command;
    std::lock_guard guard(other.outcome->lock);
    EXPECT_EQ(other.outcome->answers, 1) << command;
  }
  {
    std::lock_guard guard(gate.lock);
    // Still only the bound's worth ran for /stalled, so its queue never held up the other calls.
    EXPECT_EQ(gate.running, static_cast<int>(file_command_workers_per_key));
    gate.open = true;
    gate.changed.notify_all();
  }
  for (const auto& call : stalled) ASSERT_TRUE(settles(call));
  std::lock_guard guard(gate.lock);
  EXPECT_EQ(gate.most_running, static_cast<int>(file_command_workers_per_key));
}

TEST(Dispatcher, RefusesATextArgumentPastItsBoundUnread) {
  // The bound counts the argument's JSON text with its two quotes: letters a's take letters + 2
  // bytes, so max - 2 letters fit exactly and max - 1 is one over; the 64 MiB case must be refused
  // too.
  const std::string refused = "invalid args `path` for command `read_project_file`: longer than the " +
                              std::to_string(max_text_argument_bytes) + " bytes of JSON text a text argument may take";
  for (const bool pooled : {false, true}) {
    for (const std::size_t letters : {max_text_argument_bytes - 2, max_text_argument_bytes - 1, std::size_t{64} << 20}) {
      const std::string path(letters, 'a');
      auto result = dispatch("read_project_file", R"({"root":"/p","path":")" + path + "\"}", true,
                             CommandPayload::Form::json, rows_of(pooled));
      ASSERT_TRUE(settles(result));
      std::lock_guard guard(result.outcome->lock);
      const bool within = letters + 2 <= max_text_argument_bytes;
      EXPECT_EQ(result.outcome->rejected, within ? "" : refused) << letters;
      // An accepted answer is the JSON string of /p| and the letters: 2 quotes plus 3 for /p|
      // gives letters + 5 bytes; a refusal leaves answered empty.
      EXPECT_EQ(result.outcome->answered.size(), within ? letters + 5 : 0u) << letters;
    }
  }
}

TEST(Dispatcher, LeavesUnknownNamesUnanswered) {
  // Names match exactly: no case folding, no trimming, no prefix match, and an embedded NUL is
  // part of the name. An unmatched call gets no reply at all.
  for (const std::string& name : std::vector<std::string>{"READ_PROJECT_FILE", "read_project_file ", " read_project_file", "read_project_fil", "",
                           std::string("read_project_file\0", 18)}) {
    auto result = dispatch(name, R"({"root":"/p","path":"a"})");
    EXPECT_FALSE(result.matched) << name;
    EXPECT_EQ(result.outcome->answers, 0) << name;
  }
  // not_found_text gives the message text for an unknown name.
  EXPECT_EQ(not_found_text("nope"), "Command nope not found");
}

TEST(Dispatcher, TaskCommandsAnswerFromTheirOwnThreadEvenARefusal) {
  struct TaskCase {
    std::string payload;
    bool with_window;
    std::string answered;
    std::string rejected;
  };
  const std::vector<TaskCase> cases = {
      {R"({"directory":"/o","fileName":"x.pdf"})", true, R"("/o/x.pdf printed")", ""},
      {R"({"directory":"/o"})", true, "",
       "invalid args `fileName` for command `save_pdf_in_directory`: command save_pdf_in_directory missing required "
       "key fileName"},
      // The calling window is read first, and its refusal is not framed.
      {R"({})", false, "", "the calling web view belongs to no window"},
  };
  // Task commands may settle after dispatch returns, so each case waits. With no window the call
  // is refused before its arguments are read, with plain text and no invalid-args frame.
  for (const auto& c : cases) {
    auto result = dispatch("save_pdf_in_directory", c.payload, c.with_window);
    EXPECT_TRUE(result.matched);
    ASSERT_EQ(result.outcome->settled.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    std::lock_guard guard(result.outcome->lock);
    EXPECT_EQ(result.outcome->answered, c.answered) << c.payload;
    EXPECT_EQ(result.outcome->rejected, c.rejected) << c.payload;
  }
}

// The page hands a listing record's rawPath back as it came: base64 of the stored bytes.
TEST(Dispatcher, ReadProjectFileTakesARawPathAsBase64) {
  test::TempTree t;
  // Two files whose names differ only after x: a raw byte 0xFF, and U+FFFD in UTF-8, which is what
  // the payload's path text holds.
  t.file("x\xFF.c", "stored");
  t.file("x\xEF\xBF\xBD.c", "literal");
  // The temp root as JSON string text, so it can be spliced into the payload as it stands.
  const std::string root = json::string_text(t.root());
  const std::string bytes_of_stored = json::byte_array_text(std::vector<std::uint8_t>{'s', 't', 'o', 'r', 'e', 'd'});
  const std::string bytes_of_literal =
      json::byte_array_text(std::vector<std::uint8_t>{'l', 'i', 't', 'e', 'r', 'a', 'l'});
  const std::string refused = "invalid args `rawPath` for command `read_project_file`: ";
  const struct {
    std::string raw_path;  // the member's JSON text, or empty for none
    std::string answered;
    std::string rejected;
  } cases[] = {
      {R"("eP8uYw==")", bytes_of_stored, ""},
      {"", bytes_of_literal, ""},
      {"null", bytes_of_literal, ""},
      {R"("eP8uYw")", "", refused + R"(invalid value: string "eP8uYw", expected base64 text)"},
      {"5", "", refused + "invalid type: integer `5`, expected a string"},
  };
  // A valid rawPath picks the stored file even though path names the other; with rawPath absent or
  // null, path is used. Unpadded base64 or a non-string is refused under the rawPath key.
  for (const auto& c : cases) {
    std::string payload = R"({"root":)" + root + R"(,"path":"x�.c")";
    if (!c.raw_path.empty()) payload += R"(,"rawPath":)" + c.raw_path;
    payload += "}";
    // Runs the real portable command table, not the test rows.
    auto result = dispatch("read_project_file", payload, true, CommandPayload::Form::json, portable_commands());
    ASSERT_TRUE(settles(result)) << payload;
    std::lock_guard guard(result.outcome->lock);
    EXPECT_EQ(result.outcome->answered, c.answered) << payload;
    EXPECT_EQ(result.outcome->rejected, c.rejected) << payload;
  }
}

}  // namespace
}  // namespace qw
