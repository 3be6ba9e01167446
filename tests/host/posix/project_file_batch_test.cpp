// The batched read answers every file as read_project_file alone answers it, through
// the commands as the page calls them: JSON arguments in, JSON reply or refusal out.
#include "core/project_file_batch.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/base64_text.h"
#include "core/dispatcher.h"
#include "core/json_text.h"
#include "posix/readable_file_size.h"
#include "../core/test_tree.h"

namespace qw {
namespace {

using test::TempTree;

// The call's settled outcome: its reply's JSON text, or {"error": its refusal}, the
// form a refused file takes inside a batch's reply.
class SettledReply : public CommandReply {
 public:
  explicit SettledReply(std::promise<std::string>& settled) : settled_(settled) {}
  void answer(std::string json_text) override { settled_.set_value(std::move(json_text)); }
  void reject(std::string error_text) override {
    settled_.set_value("{\"error\":" + json::string_text(error_text) + "}");
  }

 private:
  std::promise<std::string>& settled_;
};

std::string call_command(const std::string& name, const std::string& arguments) {
  std::promise<std::string> settled;
  CommandCall call;
  call.name = name;
  call.payload.json_text = arguments;
  call.reply = std::make_unique<SettledReply>(settled);
  EXPECT_TRUE(dispatch_with({portable_commands()}, std::move(call)));
  return settled.get_future().get();
}

// One batch of `entries` (each a JSON object of a file's arguments) against each entry
// read alone with the same root.
void expect_batch_reads_as_alone(const std::string& root, const std::vector<std::string>& entries) {
  const std::string root_member = "\"root\":" + json::string_text(root);
  std::string alone = "[";
  std::string files = "[";
  for (const std::string& entry : entries) {
    if (alone.size() > 1) alone += ',', files += ',';
    files += entry;
    // The entry's members after the root, as the page sends a lone read.
    const bool is_object = entry.size() >= 2 && entry.front() == '{';
    const std::string members = is_object ? entry.substr(1, entry.size() - 2) : "";
    alone += call_command("read_project_file", "{" + root_member + (members.empty() ? "" : "," + members) + "}");
  }
  alone += "]";
  files += "]";
  EXPECT_EQ(call_command("read_project_files", "{" + root_member + ",\"files\":" + files + "}"), alone) << root;
}

std::string entry(const std::string& path) { return "{\"path\":" + json::string_text(path) + "}"; }

std::string raw_entry(const std::string& path, const std::string& raw) {
  const std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
  return "{\"path\":" + json::string_text(path) + ",\"rawPath\":" + json::string_text(base64_text(bytes)) + "}";
}

class BatchTree : public ::testing::Test {
 protected:
  void SetUp() override {
    t.file("outside.txt", "outside");
    t.dir("proj");
    t.dir("proj/src");
    t.file("proj/src/main.rs", "fn main() {}\n");
    t.file("proj/empty.txt");
    t.file("proj/bytes.bin", std::string("\x00\xff\x80 text", 8));
    t.file("proj/x\xFF.c", "raw name");
    t.link("src/main.rs", "proj/link-in");
    t.link("../outside.txt", "proj/link-out");
    t.link("loop", "proj/loop");
    t.fifo("proj/pipe");
    t.link("proj", "proj-link");
  }
  TempTree t;
};

TEST_F(BatchTree, EveryFileIsAnsweredAsItsOwnReadWouldBe) {
  const std::vector<std::string> entries = {
      entry("src/main.rs"),
      entry("bytes.bin"),
      entry("empty.txt"),
      entry("link-in"),
      entry("link-out"),
      entry("../outside.txt"),
      entry(t.path("outside.txt")),
      entry("src/missing.rs"),
      entry("src"),
      entry(""),
      entry("loop"),
      entry("pipe"),
      entry("src/main.rs/x"),
      raw_entry("x\xEF\xBF\xBD.c", "x\xFF.c"),
      raw_entry("shown.c", "x\xFE.c"),
      raw_entry("o.c", "../outside.txt"),
      raw_entry("x.c", std::string("x\0.c", 4)),
      R"({"path":"src\u0000main.rs"})",
      // Arguments that a lone read refuses are refused for that file alone.
      R"({"path":5})",
      R"({"rawPath":"eA=="})",
      R"({"path":"a","rawPath":"not base64!"})",
      R"({"path":"a","rawPath":7})",
      R"("src/main.rs")",
      "null",
      entry("src/main.rs"),
  };
  for (const std::string& root : {t.path("proj"), t.path("proj-link"), t.path("nowhere"), t.path("outside.txt"),
                                  t.path("proj") + std::string("\0", 1)}) {
    expect_batch_reads_as_alone(root, entries);
  }
}

TEST_F(BatchTree, AFileAboveTheSizeBoundIsRefusedAloneAndUnread) {
  // Sparse: its size is past the bound without the bytes on disk.
  t.file("proj/big.bin");
  ASSERT_EQ(::truncate(t.path("proj/big.bin").c_str(), static_cast<off_t>(max_readable_file_bytes + 1)), 0);
  expect_batch_reads_as_alone(t.path("proj"), {entry("src/main.rs"), entry("big.bin"), entry("empty.txt")});
  const std::string reply = call_command("read_project_files", "{\"root\":" + json::string_text(t.path("proj")) +
                                                                    ",\"files\":[" + entry("big.bin") + "]}");
  EXPECT_NE(reply.find(file_too_large_text), std::string::npos) << reply;
}

TEST_F(BatchTree, TheBatchItselfIsRefusedOnlyForItsOwnArguments) {
  const std::string root = "\"root\":" + json::string_text(t.path("proj"));
  const struct {
    std::string arguments;
    std::string outcome;
  } cases[] = {
      {"{" + root + ",\"files\":[]}", "[]"},
      {"{" + root + "}",
       R"({"error":"invalid args `files` for command `read_project_files`: command read_project_files missing required key files"})"},
      {"{" + root + ",\"files\":{\"path\":\"a\"}}",
       R"({"error":"invalid args `files` for command `read_project_files`: invalid type: map, expected a sequence"})"},
      {R"({"files":[]})",
       R"({"error":"invalid args `root` for command `read_project_files`: command read_project_files missing required key root"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(call_command("read_project_files", c.arguments), c.outcome) << c.arguments;
}

}  // namespace
}  // namespace qw
