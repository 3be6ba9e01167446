/*
 * Tests how a requested path is joined onto a project root, how containment is judged, and how
 * read_project_file turns a request into bytes or error text. The ReadingTree fixture builds a
 * fresh temporary tree with a sibling directory sharing the root's prefix, links that stay inside
 * or lead out, a fifo and a link to the root itself. The tests compare results against bytes or
 * exact messages, and one test ties reading to the output of list_project_files.
 */
#include "core/project_file_reading.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/canonical_path.h"
#include "core/project_listing.h"
#include "core/readable_file_size.h"
#include "test_tree.h"

namespace {

using qw::test::TempTree;

struct JoinCase {
  std::string root;
  std::string path;
  std::string joined;
};

// Joining is purely lexical: empty and "." components and repeated slashes vanish, and ".." pops
// one component, even past the root and stopping at "/". For example "/r/p" + "a/../../x" pushes
// a, pops a, pops p and gives "/r/x". An absolute path replaces the root, and backslash is an
// ordinary byte.
TEST(ProjectFileReading, JoinResolvesNamesBeforeLinks) {
  const std::vector<JoinCase> cases = {
      {"/r", "src/main.rs", "/r/src/main.rs"},
      {"/r", "", "/r"},
      {"/r", ".", "/r"},
      {"/r", "a//b/./c/", "/r/a/b/c"},
      {"/r", "../x", "/x"},
      {"/r/p", "a/../../x", "/r/x"},
      {"/r", "../../../..", "/"},
      {"/r", "/etc/hosts", "/etc/hosts"},
      {"/r", "a\\b", "/r/a\\b"},
      {"/r", "..\\x", "/r/..\\x"},
      {"/", "x", "/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(qw::join_project_path(c.root, c.path), c.joined) << c.root << " + " << c.path;
}

// A prefix counts only when it ends on a component boundary, so "/r/proj2" lies outside "/r/proj",
// and "/" contains every path.
TEST(ProjectFileReading, ContainmentComparesWholeNames) {
  EXPECT_TRUE(qw::is_within_root("/r/proj", "/r/proj"));
  EXPECT_TRUE(qw::is_within_root("/r/proj", "/r/proj/a/b"));
  EXPECT_FALSE(qw::is_within_root("/r/proj", "/r/proj2/a"));
  EXPECT_FALSE(qw::is_within_root("/r/proj", "/r"));
  EXPECT_TRUE(qw::is_within_root("/", "/anything"));
}

class ReadingTree : public ::testing::Test {
 protected:
  void SetUp() override {
    t.file("outside.txt", "outside");
    t.dir("proj2");
    t.file("proj2/a.txt", "sibling");
    t.dir("proj");
    t.dir("proj/src");
    t.file("proj/src/main.rs", "fn main() {}\n");
    t.file("proj/empty.txt");
    t.file("proj/a\\b.txt", "backslash");
    // Link targets are relative to the link's directory, so link-in stays inside proj while
    // link-out climbs to the tree's top level.
    t.link("src/main.rs", "proj/link-in");
    t.link("../outside.txt", "proj/link-out");
    t.link(t.path("proj2"), "proj/dir-out");
    t.fifo("proj/pipe");
    // A root reached through a link must still accept files under it, as the proj-link case below
    // requires.
    t.link("proj", "proj-link");
  }
  TempTree t;
};

TEST_F(ReadingTree, ReadsInsideRefusesOutside) {
  const std::string main_rs = "fn main() {}\n";
  const std::string not_found = "No such file or directory (os error 2)";
  const std::string outside = "Path is outside the project root: ";
  struct Case {
    std::string root;
    std::string path;
    std::string expected;  // the bytes, or the error text after "error: "
  };
  // Refusals echo the path as it was requested, not its resolved form. A missing target reports
  // not-found even when it would lie outside. Empty and "." resolve to the root directory itself.
  // A NUL byte in either argument is refused first, even with a root that does not exist.
  const std::vector<Case> cases = {
      {t.path("proj"), "src/main.rs", main_rs},
      {t.path("proj"), "./src//main.rs", main_rs},
      {t.path("proj"), t.path("proj/src/main.rs"), main_rs},
      {t.path("proj-link"), "src/main.rs", main_rs},
      {t.path("proj"), "link-in", main_rs},
      {t.path("proj"), "empty.txt", ""},
      {t.path("proj"), "a\\b.txt", "backslash"},
      {t.path("proj"), "src/../src/main.rs", main_rs},
      {t.path("proj"), "link-out", "error: " + outside + "link-out"},
      {t.path("proj"), "dir-out/a.txt", "error: " + outside + "dir-out/a.txt"},
      {t.path("proj"), "../outside.txt", "error: " + outside + "../outside.txt"},
      {t.path("proj"), "src/../../outside.txt", "error: " + outside + "src/../../outside.txt"},
      {t.path("proj"), "../proj2/a.txt", "error: " + outside + "../proj2/a.txt"},
      {t.path("proj"), t.path("outside.txt"), "error: " + outside + t.path("outside.txt")},
      {t.path("proj"), "../missing.txt", "error: " + not_found},
      {t.path("proj"), "src/missing.rs", "error: " + not_found},
      {t.path("proj"), "src\\main.rs", "error: " + not_found},
      {t.path("proj"), "", "error: Is a directory (os error 21)"},
      {t.path("proj"), ".", "error: Is a directory (os error 21)"},
      {t.path("proj"), "pipe", "error: Not a regular file: pipe"},
      {t.path("nowhere"), "src/main.rs", "error: " + not_found},
      {t.path("proj"), std::string("src\0main.rs", 11), "error: " + std::string(qw::nul_in_path_text)},
      {t.path("proj") + std::string("\0", 1), "src/main.rs", "error: " + std::string(qw::nul_in_path_text)},
      {t.path("nowhere"), std::string("a\0", 2), "error: " + std::string(qw::nul_in_path_text)},
  };
  for (const auto& c : cases) {
    const auto result = qw::read_project_file(c.root, c.path);
    // The "error: " prefix keeps an error text from ever matching file contents.
    const std::string got =
        result.ok() ? std::string(result.value().begin(), result.value().end()) : "error: " + result.error();
    EXPECT_EQ(got, c.expected) << c.root << " | " << c.path;
  }
}

// Every listed path must read back through the same root. Links and the fifo are absent from the
// listing. The directory holding byte 0xFF is listed under its lossy replacement path, which names
// nothing on disk, so that file reads back as not found.
TEST_F(ReadingTree, EveryListedPathReadsBack) {
  t.dir("proj/\xE4\xB8\xAD \xFF");  // the invalid byte makes this one unreachable by its lossy path
  t.file("proj/\xE4\xB8\xAD \xFF/x.c", "lost");
  t.dir("proj/deep");
  t.dir("proj/deep/er");
  t.file("proj/deep/er/\xE6\x96\x87.c", "deep");
  const auto listing = qw::list_project_files(t.path("proj"));
  ASSERT_TRUE(listing.ok());
  std::vector<std::string> read_back;
  for (const auto& file : listing.value().files) {
    const auto bytes = qw::read_project_file(t.path("proj"), file.path);
    read_back.push_back(file.path + "=" +
                        (bytes.ok() ? std::string(bytes.value().begin(), bytes.value().end()) : bytes.error()));
  }
  EXPECT_EQ(read_back, (std::vector<std::string>{
                           "a\\b.txt=backslash",
                           "deep/er/\xE6\x96\x87.c=deep",
                           "empty.txt=",
                           "src/main.rs=fn main() {}\n",
                           "\xE4\xB8\xAD \xEF\xBF\xBD/x.c=No such file or directory (os error 2)",
                       }));
}

// The bound is inclusive: a size of exactly 536870912 passes, and one byte more is refused with
// both numbers in the message.
TEST(ProjectFileReading, SizeBoundLetsThroughUpToTheBridgesLimit) {
  const std::uint64_t bound = qw::max_readable_file_bytes;
  // Only st_size is set; the rest of the zeroed stat is unused here.
  struct stat info {};
  for (const std::uint64_t size : {std::uint64_t{0}, bound}) {
    info.st_size = static_cast<off_t>(size);
    EXPECT_EQ(qw::oversized_file_refusal(info, "a.bin"), std::nullopt) << size;
  }
  info.st_size = static_cast<off_t>(bound + 1);
  EXPECT_EQ(qw::oversized_file_refusal(info, "a.bin"),
            "File is too large to read: a.bin (536870913 bytes, more than the 536870912 that can be read)");
}

TEST_F(ReadingTree, FileAboveTheBoundIsRefusedUnread) {
  // Sparse: a gibibyte that takes no room on disk, and none in memory unless read.
  t.file("proj/huge.bin");
  // 1 << 30 is 1073741824 bytes, twice the bound, so the size check must refuse it before any read
  // is attempted.
  ASSERT_EQ(::truncate(t.path("proj/huge.bin").c_str(), off_t{1} << 30), 0);
  const auto result = qw::read_project_file(t.path("proj"), "huge.bin");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "File is too large to read: huge.bin (1073741824 bytes, more than the 536870912 that can be read)");
}

TEST_F(ReadingTree, UnreadableFileGivesTheSystemText) {
  t.file("proj/locked.txt", "secret");
  ASSERT_EQ(::chmod(t.path("proj/locked.txt").c_str(), 0), 0);
  // The check runs unprivileged because a privileged user would read the file despite mode 0; an
  // empty outcome means no such user was available.
  const auto outcome = qw::test::run_unprivileged([&] {
    const auto result = qw::read_project_file(t.path("proj"), "locked.txt");
    return result.ok() ? std::string("read") : result.error();
  });
  if (!outcome) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(*outcome, "Permission denied (os error 13)");
}

}  // namespace
