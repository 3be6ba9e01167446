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
#include "core/listing_json.h"
#include "posix/file_identity.h"
#include "posix/project_file_reading.h"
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
      // A lone surrogate is the refusal of its own entry only.
      R"({"path":"\ud800"})",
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

std::string identity_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return identity_text(info);
}

std::string batch_call(const std::string& root, const std::string& extra, const std::vector<std::string>& entries) {
  std::string files;
  for (const std::string& entry : entries) files += (files.empty() ? "" : ",") + entry;
  return call_command("read_project_files",
                      "{\"root\":" + json::string_text(root) + extra + ",\"files\":[" + files + "]}");
}

TEST_F(BatchTree, TheListingNamesTheRootObjectThatTheReadsHoldTo) {
  const std::string proj = t.path("proj");
  const std::string identity = identity_of(proj);
  EXPECT_NE(call_command("list_project_files", "{\"root\":" + json::string_text(proj) + "}")
                .find(",\"rootIdentity\":" + json::string_text(identity) + "}"),
            std::string::npos);
  // Another folder of the same names, put where the project was.
  t.dir("other");
  t.dir("other/src");
  t.file("other/src/main.rs", "secret\n");
  const std::string held = ",\"rootIdentity\":" + json::string_text(identity);
  const std::string replaced = std::string(root_replaced_text) + proj;
  const auto lone = [&](const std::string& root) {
    return call_command("read_project_file", "{\"root\":" + json::string_text(root) + held + ",\"path\":\"src/main.rs\"}");
  };
  const std::string refusal = "{\"error\":" + json::string_text(replaced) + "}";
  const std::string main_rs = json::byte_array_text(std::vector<std::uint8_t>{'f', 'n', ' ', 'm', 'a', 'i', 'n', '(', ')', ' ', '{', '}', '\n'});
  EXPECT_EQ(lone(proj), main_rs);
  EXPECT_EQ(batch_call(proj, held, {entry("src/main.rs")}), "[" + main_rs + "]");
  // Moved away, then replaced by a link to the other folder, then by the other folder.
  ASSERT_EQ(::rename(proj.c_str(), t.path("proj.moved").c_str()), 0);
  EXPECT_EQ(lone(proj), refusal);
  EXPECT_EQ(batch_call(proj, held, {entry("src/main.rs")}), refusal);
  t.link(t.path("other"), "proj");
  EXPECT_EQ(lone(proj), refusal);
  EXPECT_EQ(batch_call(proj, held, {entry("src/main.rs"), entry("empty.txt")}), refusal);
  ASSERT_EQ(::unlink(proj.c_str()), 0);
  ASSERT_EQ(::rename(t.path("other").c_str(), proj.c_str()), 0);
  EXPECT_EQ(lone(proj), refusal);
  // Back in its place, it is the listed folder again.
  ASSERT_EQ(::rename(proj.c_str(), t.path("other").c_str()), 0);
  ASSERT_EQ(::rename(t.path("proj.moved").c_str(), proj.c_str()), 0);
  EXPECT_EQ(lone(proj), main_rs);
}

// A root exchanged with another folder once it was opened: an absolute link inside it
// that names the root's old place leads into the other folder, which is not the root.
std::string read_through_exchange(const TempTree& t) {
  auto root = open_canonical(t.path("proj"));
  if (!root.ok()) return "open failed";
  if (::renameat2(AT_FDCWD, t.path("proj").c_str(), AT_FDCWD, t.path("swap").c_str(), RENAME_EXCHANGE) != 0) {
    return "exchange failed";
  }
  std::string lines;
  for (const std::string& path : {std::string("abs-in"), std::string("src/main.rs"), t.path("proj/src/main.rs")}) {
    const auto reading = read_project_file_in(root.value(), path, std::nullopt, {});
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&reading);
    lines += path + " -> " + (bytes ? std::string(bytes->begin(), bytes->end()) : std::get<std::string>(reading)) + "\n";
  }
  ::renameat2(AT_FDCWD, t.path("proj").c_str(), AT_FDCWD, t.path("swap").c_str(), RENAME_EXCHANGE);
  return lines;
}

TEST_F(BatchTree, ContainmentIsJudgedOnTheRootObjectNotOnItsName) {
  t.link(t.path("proj/src/main.rs"), "proj/abs-in");
  t.dir("swap");
  t.dir("swap/src");
  t.file("swap/src/main.rs", "secret\n");
  // The root's name now leads to the other folder, the relative path still to the root
  // object itself; an absolute path by the root's name is judged where it leads.
  const std::string expected = "abs-in -> Path is outside the project root: abs-in\n"
                               "src/main.rs -> fn main() {}\n\n" +
                               t.path("proj/src/main.rs") + " -> fn main() {}\n\n";
  // (An absolute path inside the root by name is walked from the root's descriptor.)
  EXPECT_EQ(read_through_exchange(t), expected);
  const std::string no_proc = test::without_proc([&] { return read_through_exchange(t); });
  if (no_proc == "skip") GTEST_SKIP() << "no mount namespace without /proc here";
  EXPECT_EQ(no_proc, expected);
}

TEST_F(BatchTree, EachFileIsHeldToTheRunsBoundAndTheCallsBudget) {
  t.file("proj/a.c", std::string(10, 'a'));
  t.file("proj/grown.c", std::string(1000, 'g'));
  t.file("proj/b.c", std::string(10, 'b'));
  const std::string proj = t.path("proj");
  const std::vector<std::string> files = {entry("a.c"), entry("grown.c"), entry("b.c")};
  const auto text_of = [](char c, std::size_t n) { return json::byte_array_text(std::vector<std::uint8_t>(n, c)); };
  const std::string a = text_of('a', 10), b = text_of('b', 10), grown = text_of('g', 1000);
  const std::string too_large = R"j({"error":"File is too large to read: grown.c (1000 bytes, more than the 500 that can be read)"})j";
  const std::string not_carried = R"({"notCarried":true})";
  const struct {
    std::string extra;
    std::string reply;
  } cases[] = {
      {"", "[" + a + "," + grown + "," + b + "]"},
      // Listed at 10 bytes each: the grown file does not fit, the others still come.
      {R"(,"byteBudget":30)", "[" + a + "," + not_carried + "," + b + "]"},
      {R"(,"byteBudget":1020)", "[" + a + "," + grown + "," + b + "]"},
      {R"(,"byteBudget":1019)", "[" + a + "," + grown + "," + not_carried + "]"},
      {R"(,"byteBudget":0)", "[" + not_carried + "," + not_carried + "," + not_carried + "]"},
      // Past the run's bound it is too large whatever the budget: that file's reason.
      {R"(,"maxFileSize":500)", "[" + a + "," + too_large + "," + b + "]"},
      {R"(,"maxFileSize":500,"byteBudget":30)", "[" + a + "," + too_large + "," + b + "]"},
      {R"(,"maxFileSize":1000,"byteBudget":30)", "[" + a + "," + not_carried + "," + b + "]"},
      {R"(,"maxFileSize":99999999999999999999999)", "[" + a + "," + grown + "," + b + "]"},
      {R"(,"maxFileSize":-1)",
       R"({"error":"invalid args `maxFileSize` for command `read_project_files`: invalid type: integer `-1`, expected a whole number"})"},
      {R"(,"byteBudget":1.5)",
       R"({"error":"invalid args `byteBudget` for command `read_project_files`: invalid type: floating point `1.5`, expected a whole number"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(batch_call(proj, c.extra, files), c.reply) << c.extra;
  // A lone read takes the bound too.
  EXPECT_EQ(call_command("read_project_file", "{\"root\":" + json::string_text(proj) +
                                                  R"(,"path":"grown.c","maxFileSize":999})"),
            R"j({"error":"File is too large to read: grown.c (1000 bytes, more than the 999 that can be read)"})j");
  EXPECT_EQ(call_command("read_project_file", "{\"root\":" + json::string_text(proj) +
                                                  R"(,"path":"grown.c","maxFileSize":1000})"),
            grown);
}

TEST_F(BatchTree, AListingPastItsBoundIsRefused) {
  const std::string proj = t.path("proj");
  const auto whole = bounded_listing_reply(proj, max_listing_reply_bytes);
  ASSERT_TRUE(whole.ok());
  for (const std::size_t bound : {std::size_t{10}, whole.value().size() - 1}) {
    const auto refused = bounded_listing_reply(proj, bound);
    ASSERT_FALSE(refused.ok()) << bound;
    EXPECT_EQ(refused.error(), "The project listing is too large to answer (more than " + std::to_string(bound) +
                                   " bytes of paths and names)");
  }
  EXPECT_TRUE(bounded_listing_reply(proj, whole.value().size()).ok());
}

}  // namespace
}  // namespace qw
