/*
 * Tests how read_project_file turns a root and a relative or absolute path into a file's bytes or
 * an error text. join_project_path resolves "." and ".." by name, and is_within_root compares
 * whole path components. The ReadingTree fixture builds one tree of files, links, a FIFO and a
 * sibling folder that most cases read from. Other cases cover raw non-UTF-8 names taken from
 * list_project_files, the size bound, files that grow while being read, permissions, and renames
 * racing a read. Several tests run their cases twice, once normally and once through without_proc,
 * and expect identical text.
 */
#include "posix/project_file_reading.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "posix/canonical_path.h"
#include "core/project_listing.h"
#include "core/utf8_text.h"
#include "posix/readable_file_size.h"
#include "../core/test_tree.h"

namespace {

using qw::test::TempTree;
using qw::test::without_proc;

// One expectation for join_project_path: a root and a path go in, and the lexically joined path
// comes out.
struct JoinCase {
  std::string root;
  std::string path;
  std::string joined;
};

// Traced cases: under "/r/p", "a/../../x" drops "a" and then "p", giving "/r/x". Steps above "/"
// stay at "/". An absolute path replaces the root. Backslashes are ordinary name bytes, so "..\\x"
// is one name and not a parent step.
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
  // The streamed root and path name whichever case failed, since every case goes through this one
  // expectation.
  for (const auto& c : cases) EXPECT_EQ(qw::join_project_path(c.root, c.path), c.joined) << c.root << " + " << c.path;
}

// "/r/proj2/a" begins with the bytes "/r/proj" yet is refused, so the check stops at "/"
// boundaries rather than comparing byte prefixes. The root itself counts as inside, and "/"
// contains every absolute path.
TEST(ProjectFileReading, ContainmentComparesWholeNames) {
  EXPECT_TRUE(qw::is_within_root("/r/proj", "/r/proj"));
  EXPECT_TRUE(qw::is_within_root("/r/proj", "/r/proj/a/b"));
  EXPECT_FALSE(qw::is_within_root("/r/proj", "/r/proj2/a"));
  EXPECT_FALSE(qw::is_within_root("/r/proj", "/r"));
  EXPECT_TRUE(qw::is_within_root("/", "/anything"));
}

// Folds a read into one comparable string: the file's bytes on success, or "error: " followed by
// the error text. This lets each table hold both kinds of outcome in one column. raw_path is
// passed through and defaults to none.
std::string outcome_of(const std::string& root, const std::string& path,
                       const std::optional<std::string>& raw_path = std::nullopt) {
  const auto result = qw::read_project_file(root, path, raw_path);
  return result.ok() ? std::string(result.value().begin(), result.value().end()) : "error: " + result.error();
}

// Builds "proj" beside "proj2", a sibling whose name shares its prefix, plus a file outside both.
// Inside proj go links that stay inside, leave, leave and come back, loop, dangle, or end in "/",
// along with a FIFO. "proj-link" at the top points at proj itself.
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
    // Relative link targets resolve from the link's own folder. "src/main.rs" stays inside proj,
    // while "../outside.txt" reaches the tree's top.
    t.link("src/main.rs", "proj/link-in");
    t.link("../outside.txt", "proj/link-out");
    // Absolute targets come from t.path, so these links point into this tree wherever it was made.
    t.link(t.path("proj2"), "proj/dir-out");
    t.link("../proj/src/main.rs", "proj/out-and-back");
    t.link(t.path("proj/src"), "proj/absolute-in");
    t.link("loop", "proj/loop");
    t.link("missing", "proj/dangling");
    t.fifo("proj/pipe");
    t.link("proj", "proj-link");
    // A trailing "/" on a link's target asks for a directory.
    t.link("src/main.rs/", "proj/file-slash");
    t.link("link-in/", "proj/link-slash");
    t.link("src/", "proj/dir-slash");
    // "up" resolves to proj's parent, which is outside, yet "up/proj/src/main.rs" comes back
    // inside; the cases below expect the first refused and the second read.
    t.link("..", "proj/up");
    t.link(".", "proj/here");
  }
  TempTree t;
};

// An outcome depends on where a path finally resolves, not on its spelling.
// "../proj-link/src/main.rs" steps out by name but reads main.rs, while "../missing.txt" reports
// not found rather than outside. A refusal quotes the path as given, such as "dir-out/a.txt", not
// the place it leads. A NUL in the path is reported even when the root "nowhere" does not exist.
TEST_F(ReadingTree, ReadsInsideRefusesOutside) {
  const std::string main_rs = "fn main() {}\n";
  const std::string not_found = "No such file or directory (os error 2)";
  const std::string outside = "Path is outside the project root: ";
  struct Case {
    std::string root;
    std::string path;
    std::string expected;  // the bytes, or the error text after "error: "
  };
  const std::vector<Case> cases = {
      {t.path("proj"), "src/main.rs", main_rs},
      {t.path("proj"), "./src//main.rs", main_rs},
      {t.path("proj"), t.path("proj/src/main.rs"), main_rs},
      {t.path("proj-link"), "src/main.rs", main_rs},
      {t.path("proj"), "link-in", main_rs},
      {t.path("proj"), "out-and-back", main_rs},
      {t.path("proj"), "absolute-in/main.rs", main_rs},
      {t.path("proj"), "../proj-link/src/main.rs", main_rs},
      {t.path("proj"), "empty.txt", ""},
      {t.path("proj"), "a\\b.txt", "backslash"},
      {t.path("proj"), "src/../src/main.rs", main_rs},
      {t.path("proj"), "link-out", "error: " + outside + "link-out"},
      {t.path("proj"), "dir-out/a.txt", "error: " + outside + "dir-out/a.txt"},
      {t.path("proj"), "../outside.txt", "error: " + outside + "../outside.txt"},
      {t.path("proj"), "src/../../outside.txt", "error: " + outside + "src/../../outside.txt"},
      {t.path("proj"), "../proj2/a.txt", "error: " + outside + "../proj2/a.txt"},
      {t.path("proj"), t.path("outside.txt"), "error: " + outside + t.path("outside.txt")},
      {t.path("proj"), "/", "error: " + outside + "/"},
      {t.path("proj"), "../missing.txt", "error: " + not_found},
      {t.path("proj"), "src/missing.rs", "error: " + not_found},
      {t.path("proj"), "src\\main.rs", "error: " + not_found},
      {t.path("proj"), "dangling", "error: " + not_found},
      {t.path("proj"), "src/main.rs/x", "error: Not a directory (os error 20)"},
      {t.path("proj"), "file-slash", "error: Not a directory (os error 20)"},
      {t.path("proj"), "link-slash", "error: Not a directory (os error 20)"},
      {t.path("proj"), "dir-slash", "error: Is a directory (os error 21)"},
      {t.path("proj"), "dir-slash/main.rs", main_rs},
      {t.path("proj"), "up", "error: " + outside + "up"},
      {t.path("proj"), "up/proj/src/main.rs", main_rs},
      {t.path("proj"), "here", "error: Is a directory (os error 21)"},
      {t.path("proj"), "loop", "error: Too many levels of symbolic links (os error 40)"},
      {t.path("proj"), "", "error: Is a directory (os error 21)"},
      {t.path("proj"), ".", "error: Is a directory (os error 21)"},
      {t.path("proj"), "pipe", "error: Not a regular file: pipe"},
      {t.path("nowhere"), "src/main.rs", "error: " + not_found},
      {t.path("proj"), std::string("src\0main.rs", 11), "error: " + std::string(qw::nul_in_path_text)},
      {t.path("proj") + std::string("\0", 1), "src/main.rs", "error: " + std::string(qw::nul_in_path_text)},
      {t.path("nowhere"), std::string("a\0", 2), "error: " + std::string(qw::nul_in_path_text)},
  };
  // One string holds every case, so a mismatch shows all differing lines in one diff. The lambda
  // runs twice, normally and under without_proc, and both passes are judged against the same
  // expected text.
  const auto outcomes = [&] {
    std::string lines;
    for (const auto& c : cases) lines += c.root + " | " + c.path + " -> " + outcome_of(c.root, c.path) + "\n";
    return lines;
  };
  std::string expected;
  for (const auto& c : cases) expected += c.root + " | " + c.path + " -> " + c.expected + "\n";
  EXPECT_EQ(outcomes(), expected);
  // Without /proc, where the kernel gives no path for a descriptor, the same answers.
  const std::string no_proc = without_proc(outcomes);
  // "skip" marks a run where the environment without /proc could not be set up, so the test skips
  // instead of failing.
  if (no_proc == "skip") GTEST_SKIP() << "no mount namespace without /proc here";
  EXPECT_EQ(no_proc, expected);
}

// Reads back each record from list_project_files using only its path and raw_path, so every listed
// file must be reachable from its record alone.
TEST_F(ReadingTree, EveryListedPathReadsBack) {
  t.dir("proj/\xE4\xB8\xAD \xFF");  // not UTF-8: its lossy path leads nowhere, its raw path here
  t.file("proj/\xE4\xB8\xAD \xFF/x.c", "found");
  t.dir("proj/deep");
  t.dir("proj/deep/er");
  t.file("proj/deep/er/\xE6\x96\x87.c", "deep");
  t.dir("proj/long");
  // The two expectations using long_path take substr(5) to drop its leading "proj/", which makes
  // it relative to the root as the listing writes paths.
  const std::string long_path = t.deep_file("proj/long", 40, std::string(200, 'd'), "x.c", "beyond PATH_MAX");
  const auto listing = qw::list_project_files(t.path("proj"));
  ASSERT_TRUE(listing.ok());
  std::vector<std::string> read_back;
  for (const auto& file : listing.value().files) {
    read_back.push_back(file.path + "=" + outcome_of(t.path("proj"), file.path, file.raw_path));
  }
  // These follow the listing's path order. The folder that is not UTF-8 appears with U+FFFD in its
  // path, yet reads "found" through the record's raw_path.
  EXPECT_EQ(read_back, (std::vector<std::string>{
                           "a\\b.txt=backslash",
                           "deep/er/\xE6\x96\x87.c=deep",
                           "empty.txt=",
                           long_path.substr(5) + "=beyond PATH_MAX",
                           "src/main.rs=fn main() {}\n",
                           "\xE4\xB8\xAD \xEF\xBF\xBD/x.c=found",
                       }));
  // By its absolute path too, which no single system call could take.
  EXPECT_EQ(outcome_of(t.path("proj"), t.path(long_path)), "beyond PATH_MAX");
}

// Names that read alike once made UTF-8 are still different files: GBK names from an
// archive made on Windows, stray bytes, and a name that holds U+FFFD itself.
TEST(ProjectFileReading, NamesThatAreNotUtf8ReadTheirOwnFiles) {
  // Each name is made twice, once at the top and once under "d\xFF", with contents naming its
  // place. A read that reached another file whose name looks the same would give the wrong text.
  TempTree t;
  const std::vector<std::string> names = {
      "gbk-\xD6\xD0\xCE\xC4.c",  // 中文 in GBK
      "gbk-\xD6\xD0\xCE\xC5.c",  // one byte apart, the same U+FFFD run once made UTF-8
      "x\xFF.c",
      "x\xFE.c",
      "x\xEF\xBF\xBD.c",  // U+FFFD, valid UTF-8 as it stands
  };
  t.dir("d\xFF");
  for (const auto& name : names) {
    t.file(name, "top " + name);
    t.file("d\xFF/" + name, "below " + name);
  }
  const auto listing = qw::list_project_files(t.root());
  ASSERT_TRUE(listing.ok());
  std::vector<std::string> contents;
  for (const auto& file : listing.value().files) {
    // A record carries its stored bytes exactly when its path does not show them.
    const std::string stored = file.raw_path.value_or(file.path);
    // raw_path is present exactly when the lossy conversion changes the stored bytes, and path is
    // always that lossy form.
    EXPECT_EQ(file.raw_path.has_value(), qw::utf8::lossy(stored) != stored) << stored;
    EXPECT_EQ(file.path, qw::utf8::lossy(stored));
    // t.read reads the file by its stored bytes, independent of read_project_file, and serves as
    // the reference.
    EXPECT_EQ(outcome_of(t.root(), file.path, file.raw_path), t.read(stored)) << stored;
    contents.push_back(outcome_of(t.root(), file.path, file.raw_path));
  }
  std::vector<std::string> expected;
  for (const auto& name : names) {
    expected.push_back("top " + name);
    expected.push_back("below " + name);
  }
  // Both sides are sorted because this test checks only that every file was read once, not the
  // listing's order of names that look alike.
  std::sort(contents.begin(), contents.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents, expected);
}

// When raw_path is given it alone picks the file: "shown.c" with raw "x\xFF.c" reads "raw". Error
// texts quote the lossy form of raw_path, so "../outside\xFF.c" appears with U+FFFD. A raw_path
// naming nothing gives not found, even though the path given beside it matches an existing file's
// lossy name.
TEST(ProjectFileReading, RawPathNamesTheFileAndTheTextsQuoteIt) {
  TempTree t;
  t.dir("proj");
  t.file("proj/x\xFF.c", "raw");
  t.file("outside\xFF.c", "outside");
  t.link("../outside\xFF.c", "proj/out\xFF");
  t.fifo("proj/pipe\xFF");
  const std::string proj = t.path("proj");
  const struct {
    std::string path;
    std::string raw_path;
    std::string outcome;
  } cases[] = {
      {"x\xEF\xBF\xBD.c", "x\xFF.c", "raw"},
      {"shown.c", "x\xFF.c", "raw"},
      {"out\xEF\xBF\xBD", "out\xFF", "error: Path is outside the project root: out\xEF\xBF\xBD"},
      {"o.c", "../outside\xFF.c", "error: Path is outside the project root: ../outside\xEF\xBF\xBD.c"},
      {"p.c", "pipe\xFF", "error: Not a regular file: pipe\xEF\xBF\xBD"},
      {"pipe\xEF\xBF\xBD", "pipe\xFF", "error: Not a regular file: pipe\xEF\xBF\xBD"},
      {"x\xEF\xBF\xBD.c", "x\xFE.c", "error: No such file or directory (os error 2)"},
      {"x.c", std::string("x\0.c", 4), "error: " + std::string(qw::nul_in_path_text)},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of(proj, c.path, c.raw_path), c.outcome) << c.raw_path;
}

// A size equal to max_readable_file_bytes passes, and one more is refused. The text quotes both
// numbers: 536870912 + 1 = 536870913 bytes.
TEST(ProjectFileReading, SizeBoundLetsThroughUpToTheBridgesLimit) {
  const std::uint64_t bound = qw::max_readable_file_bytes;
  // Only st_size is set and the rest is zero-filled; the refusal is decided from that field.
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
  // 1 << 30 is 1073741824 bytes, twice the 536870912 bound, which is the figure the refusal text
  // must quote.
  ASSERT_EQ(::truncate(t.path("proj/huge.bin").c_str(), off_t{1} << 30), 0);
  const auto result = qw::read_project_file(t.path("proj"), "huge.bin");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "File is too large to read: huge.bin (1073741824 bytes, more than the 536870912 that can be read)");
}

// Makes `file` `grown_size` bytes long (sparse) the moment someone opens it for reading,
// before that open returns: the file grows between the reader's size check and its read,
// every time. Needs CAP_SYS_ADMIN; false where fanotify cannot be had.
class GrowsWhenOpened {
 public:
  // FAN_CLASS_CONTENT lets the group hold an open until it answers a FAN_OPEN_PERM event. The mark
  // covers this one file. If either call fails, group_ stays -1 and armed() reports false.
  GrowsWhenOpened(const std::string& file, off_t grown_size) {
    group_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
    if (group_ < 0) return;
    if (::fanotify_mark(group_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, file.c_str()) != 0) {
      ::close(group_);
      group_ = -1;
      return;
    }
    // The watcher copies file and grown_size by value. It waits up to 20 s for one batch of events
    // and truncates the file while the opener is held. It then answers FAN_ALLOW, so the reader's
    // open returns with the file already grown.
    watcher_ = std::thread([this, file, grown_size] {
      pollfd ready{group_, POLLIN, 0};
      // On a timeout or a poll failure the thread returns without touching the file, and grew()
      // then reports false.
      if (::poll(&ready, 1, 20000) != 1) return;
      // The alignment makes it valid to view the start of the buffer as fanotify_event_metadata.
      alignas(fanotify_event_metadata) char buffer[4096];
      const ssize_t length = ::read(group_, buffer, sizeof buffer);
      auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
      for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
        // An event with a negative fd carries no open file to answer, so it is skipped.
        if (event->fd < 0) continue;
        if (::truncate(file.c_str(), grown_size) == 0) grown_ = true;
        const fanotify_response allow{event->fd, FAN_ALLOW};
        ::write(group_, &allow, sizeof allow);
        ::close(event->fd);
      }
    });
  }
  // Joins before closing group_, so the watcher never reads or writes a descriptor that has
  // already been closed.
  ~GrowsWhenOpened() {
    if (watcher_.joinable()) watcher_.join();
    if (group_ >= 0) ::close(group_);  // lets any open still waiting go on
  }
  bool armed() const { return group_ >= 0; }
  // grown_ is written only by the watcher thread; joining first orders that write before this
  // read.
  bool grew() {
    if (watcher_.joinable()) watcher_.join();
    return grown_;
  }

 private:
  int group_ = -1;
  std::thread watcher_;
  bool grown_ = false;
};

// The file starts at 7 bytes ("int x;\n") and grows while it is opened. Growing to exactly the
// bound still reads all 536870912 bytes. Growing to one byte more, or to 2 << 30 = 2147483648
// bytes, is refused with the grown size, so the reported size is the one after growth.
TEST_F(ReadingTree, AFileThatGrowsWhileItIsReadStopsAtTheBound) {
  const auto bound = static_cast<off_t>(qw::max_readable_file_bytes);
  struct Case {
    off_t grown_size;
    std::string expected;  // "read N bytes" or the refusal
  };
  const std::vector<Case> cases = {
      {4096, "read 4096 bytes"},
      {bound, "read 536870912 bytes"},
      {bound + 1, "File is too large to read: grows.c (536870913 bytes, more than the 536870912 that can be read)"},
      {off_t{2} << 30, "File is too large to read: grows.c (2147483648 bytes, more than the 536870912 that can be read)"},
  };
  for (const auto& c : cases) {
    // Each pass starts from the 7-byte content, since the previous case left the file grown.
    t.file("proj/grows.c", "int x;\n");
    GrowsWhenOpened growing(t.path("proj/grows.c"), c.grown_size);
    if (!growing.armed()) GTEST_SKIP() << "fanotify needs CAP_SYS_ADMIN";
    const auto result = qw::read_project_file(t.path("proj"), "grows.c");
    // Confirms the growth happened during this read; without it the case would check nothing.
    ASSERT_TRUE(growing.grew()) << c.grown_size;
    EXPECT_EQ(result.ok() ? "read " + std::to_string(result.value().size()) + " bytes" : result.error(), c.expected);
  }
}

// Traced cases for read_to_end: limit 100000 on the 100000-byte file reads everything. An
// expected_size of 10 does not cap the read. Limits 99999, 5000 and 0 return 100000, 5001 and 1
// bytes, so at most one byte past the limit is taken.
TEST(ProjectFileReading, ReadToEndTakesAtMostOneByteBeyondItsLimit) {
  // A size from an earlier fstat stands for a file that has grown since.
  struct Case {
    std::uint64_t expected_size;
    std::uint64_t limit;
    std::size_t read;
  };
  const std::vector<Case> cases = {
      {100000, 100000, 100000}, {10, 100000, 100000}, {10, 99999, 100000}, {10, 5000, 5001}, {0, 0, 1},
  };
  TempTree t;
  t.file("f", std::string(100000, 'x'));
  for (const auto& c : cases) {
    // A fresh descriptor each case, so every read starts at offset 0.
    const qw::FileDescriptor fd(::open(t.path("f").c_str(), O_RDONLY | O_CLOEXEC));
    const auto bytes = qw::read_to_end(fd, c.expected_size, c.limit);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    EXPECT_EQ(bytes.value().size(), c.read) << c.expected_size << " / " << c.limit;
  }
}

// Runs as an unprivileged user so mode bits apply. The link to the 0600 file outside, and the
// direct "../" path to it, are refused as outside rather than denied. Only the 0-mode file inside
// gives os error 13.
TEST_F(ReadingTree, PermissionsAreJudgedOnlyInsideTheRoot) {
  t.file("locked-outside.txt", "secret");
  ASSERT_EQ(::chmod(t.path("locked-outside.txt").c_str(), 0600), 0);
  t.link("../locked-outside.txt", "proj/locked-link");
  t.file("proj/locked.txt", "secret");
  ASSERT_EQ(::chmod(t.path("proj/locked.txt").c_str(), 0), 0);
  const auto outcome = qw::test::run_unprivileged([&] {
    std::string text;
    for (const std::string path : {"locked-link", "../locked-outside.txt", "locked.txt"}) {
      text += outcome_of(t.path("proj"), path) + "\n";
    }
    return text;
  });
  if (!outcome) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(*outcome,
            "error: Path is outside the project root: locked-link\n"
            "error: Path is outside the project root: ../locked-outside.txt\n"
            "error: Permission denied (os error 13)\n");
}

// "shut" (mode 0) and "listable" (0444) are both folders, so reading either gives os error 21 even
// though one cannot be searched. "shut/x" needs search permission on shut, so it gives 13. The
// link to a shut folder outside is refused as outside.
TEST_F(ReadingTree, AFolderThatCannotBeSearchedIsPlacedAlikeWithAndWithoutProc) {
  t.dir("proj/shut", 0);
  t.dir("proj/listable", 0444);
  t.dir("shut-outside", 0);
  t.link("../shut-outside", "proj/shut-link");
  t.link("shut/", "proj/shut-slash");
  const auto outcomes = [&] {
    std::string lines;
    for (const std::string path : {"shut", "listable", "shut-slash", "../shut-outside", "shut-link", "shut/x"}) {
      lines += path + " -> " + outcome_of(t.path("proj"), path) + "\n";
    }
    return lines;
  };
  const std::string expected =
      "shut -> error: Is a directory (os error 21)\n"
      "listable -> error: Is a directory (os error 21)\n"
      "shut-slash -> error: Is a directory (os error 21)\n"
      "../shut-outside -> error: Path is outside the project root: ../shut-outside\n"
      "shut-link -> error: Path is outside the project root: shut-link\n"
      "shut/x -> error: Permission denied (os error 13)\n";
  const auto with_proc = qw::test::run_unprivileged(outcomes);
  if (!with_proc) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(*with_proc, expected);
  // value_or("skip") folds a failed unprivileged run into the same skip marker without_proc uses.
  const std::string no_proc = without_proc([&] { return qw::test::run_unprivileged(outcomes).value_or("skip"); });
  if (no_proc == "skip") GTEST_SKIP() << "no mount namespace without /proc here";
  EXPECT_EQ(no_proc, expected);
}

// Opening the FIFO for reading would release the writer, so released staying false shows that
// neither refused path opened it.
TEST_F(ReadingTree, AFifoOutsideIsNeverOpened) {
  // A writer blocked on the FIFO goes on the moment anyone opens it for reading.
  t.fifo("outside.fifo");
  t.link("../outside.fifo", "proj/fifo-link");
  std::atomic<bool> released{false};
  std::thread writer([&] {
    // A blocking write-open, which returns only once some reader opens the FIFO.
    const int fd = ::open(t.path("outside.fifo").c_str(), O_WRONLY);
    released = true;
    if (fd >= 0) ::close(fd);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let it block
  for (const std::string path : {"fifo-link", "../outside.fifo"}) {
    EXPECT_EQ(outcome_of(t.path("proj"), path), "error: Path is outside the project root: " + path);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(released) << "the FIFO outside the root was opened";
  // A nonblocking read-open releases the writer so that join can return.
  const int reader = ::open(t.path("outside.fifo").c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  ::close(reader);
}

// Reads "name" over and over while another thread keeps swapping it with a link to a
// file outside the root; the reads must never give the outside file's content.
std::string reads_during_swaps(const TempTree& t, int reads) {
  // Descriptor for proj, so renameat2 can swap the two entries within that folder.
  const int dir = ::open(t.path("proj").c_str(), O_RDONLY | O_DIRECTORY);
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop) ::renameat2(dir, "name", dir, "swap", RENAME_EXCHANGE);
  });
  int outside = 0, inside = 0;
  for (int i = 0; i < reads; ++i) {
    const std::string got = outcome_of(t.path("proj"), "name");
    if (got == "secret") ++outside;
    if (got == "inside") ++inside;
  }
  stop = true;
  swapper.join();
  ::close(dir);
  // "some inside" shows the reads did not all fail, so a count of zero outside means something.
  return std::to_string(outside) + " outside" + (inside > 0 ? ", some inside" : ", none inside");
}

TEST_F(ReadingTree, ASwappedLinkNeverLeadsOutside) {
  t.file("secret.txt", "secret");
  t.file("proj/name", "inside");
  t.link("../secret.txt", "proj/swap");
  // 20000 reads give the swap many chances to land between the reader's checks and its open.
  EXPECT_EQ(reads_during_swaps(t, 20000), "0 outside, some inside");
  const std::string no_proc = without_proc([&] { return reads_during_swaps(t, 20000); });
  if (no_proc == "skip") GTEST_SKIP() << "no mount namespace without /proc here";
  EXPECT_EQ(no_proc, "0 outside, some inside");
}

}  // namespace
