/*
 * Tests the output-file rules: which names count as single valid components, how a directory and a
 * name are joined, and how save_output_file_in_directory and save_output_file create folders,
 * write and reply. SaveCase rows run through run_save in order on one shared tree, and after each
 * row both the reply and the names at the root are compared. Other tests show that failures keep
 * the earlier file and that replacement keeps mode and owner and turns a link into a regular file.
 * They also show that relative paths stay relative, a write cut off by a size limit leaves the
 * earlier document, and permission refusals create nothing.
 */
#include "core/output_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>

#include <string>
#include <vector>

#include "posix/canonical_path.h"
#include "../core/test_tree.h"

namespace {

using qw::test::TempTree;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// A name passes when it is one component: not empty, not . or .., with no slash or backslash, and
// with no drive letter and colon at its start. A colon elsewhere, as in ab:c, is allowed. Accepted
// names come back unchanged, spaces and trailing dots included.
TEST(OutputFileName, SingleComponentRule) {
  for (const std::string name : {"a.docx", " a.docx ", "a.", "...", "C", "ab:c", "*?|<>", "\xE5\x90\x8D.docx"}) {
    const auto result = qw::check_output_file_name(name);
    ASSERT_TRUE(result.ok()) << name;
    EXPECT_EQ(result.value(), name);
  }
  for (const std::string name : {"", ".", "..", "a/b", "a/", "/a", "a\\b", "a\\", "C:", "c:x.docx", "Z:\\x"}) {
    const auto result = qw::check_output_file_name(name);
    ASSERT_FALSE(result.ok()) << name;
    EXPECT_EQ(result.error(), "Invalid file name: " + name);
  }
}

TEST(OutputFileName, JoinAddsOneSeparator) {
  struct Case {
    std::string directory, name, joined;
  };
  const std::vector<Case> cases = {
      {"", "n.docx", "n.docx"},       {"out", "n.docx", "out/n.docx"},  {"out/", "n.docx", "out/n.docx"},
      {"/", "n.docx", "/n.docx"},     {"a\\", "n.docx", "a\\/n.docx"}, {"a//b", "n.docx", "a//b/n.docx"},
  };
  for (const auto& c : cases) EXPECT_EQ(qw::join_output_path(c.directory, c.name), c.joined);
}

// Both commands, one row each; `directory` empty selects save_output_file(path).
struct SaveCase {
  const char* what;
  std::string directory;
  std::string name;  // or the path for save_output_file
  std::string content;
  // For save_output_file, which replies with no path, run_save gives null on success.
  std::string reply;     // joined path, or "error: " + text
  std::string tree;      // names at the tree's root afterwards
};

std::string run_save(const TempTree& t, const SaveCase& c) {
  const auto bytes = bytes_of(c.content);
  if (c.directory.empty()) {
    // An empty name is passed as an empty path rather than as the tree's root, so the empty-path
    // row reaches save_output_file unchanged.
    const auto result = qw::save_output_file(c.name.empty() ? "" : t.path(c.name), bytes);
    return result.ok() ? "null" : "error: " + result.error();
  }
  const auto result = qw::save_output_file_in_directory(t.path(c.directory), c.name, bytes);
  return result.ok() ? result.value() : "error: " + result.error();
}

TEST(OutputFiles, CreatesDirectoriesWritesAndReplies) {
  TempTree t;
  // Rows run in order on one tree, so later rows see what earlier ones made: the root holds a,
  // then a d, then a d e. The refused rows leave it at a d e, which shows the folder f is never
  // made before the name is checked.
  const std::vector<SaveCase> cases = {
      {"new nested directories", "a/b/c", "doc.docx", "PK", t.path("a/b/c/doc.docx"), "a"},
      {"trailing separator not doubled", "d/", "doc.docx", "x", t.path("d/doc.docx"), "a d"},
      {"empty content", "e", "empty.docx", "", t.path("e/empty.docx"), "a d e"},
      {"name with spaces kept", "e", " s .docx", "s", t.path("e/ s .docx"), "a d e"},
      {"refused name creates nothing", "f", "x/y", "x", "error: Invalid file name: x/y", "a d e"},
      {"refused drive name", "f", "C:x", "x", "error: Invalid file name: C:x", "a d e"},
      {"NUL in a name", "f", std::string("x\0y", 3), "x", "error: " + std::string(qw::nul_in_path_text), "a d e"},
      {"save_output_file creates parents", "", "g/h/out.pdf", "%PDF", "null", "a d e g"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_save(t, c), c.reply) << c.what;
    EXPECT_EQ(t.names(), c.tree) << c.what;
  }
  EXPECT_EQ(t.read("a/b/c/doc.docx"), "PK");
  EXPECT_EQ(t.read("e/empty.docx"), "");
  EXPECT_EQ(t.read("g/h/out.pdf"), "%PDF");
}

TEST(OutputFiles, FailuresLeaveTheEarlierFile) {
  TempTree t;
  t.file("file", "in the way");
  t.dir("docs");
  t.file("docs/doc.docx", "old");
  t.dir("docs/sub.docx");
  t.fifo("docs/pipe.docx");
  t.socket("docs/socket.docx");
  // A device node of its own, where this machine lets one be made: the same kind of
  // object as /dev/null, which a save must never replace.
  const bool device = ::mknod(t.path("docs/null.docx").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const std::string not_regular = "error: Not a regular file: ";
  // Errors carry the system text with its errno number. The device row is added only when mknod
  // succeeded.
  std::vector<SaveCase> cases = {
      {"directory is a file", "file", "doc.docx", "new", "error: File exists (os error 17)", "docs file"},
      {"ancestor is a file", "file/sub", "doc.docx", "new", "error: Not a directory (os error 20)", "docs file"},
      {"target is a directory", "docs", "sub.docx", "new", "error: Is a directory (os error 21)", "docs file"},
      {"target is a FIFO", "docs", "pipe.docx", "new", not_regular + t.path("docs/pipe.docx"), "docs file"},
      {"target is a socket", "", "docs/socket.docx", "new", not_regular + t.path("docs/socket.docx"), "docs file"},
      {"empty path", "", "", "new", "error: No such file or directory (os error 2)", "docs file"},
      {"path ends with a separator", "", "docs/", "new", "error: Is a directory (os error 21)", "docs file"},
  };
  if (device) {
    cases.push_back({"target is a device", "", "docs/null.docx", "new", not_regular + t.path("docs/null.docx"),
                     "docs file"});
  }
  for (const auto& c : cases) {
    EXPECT_EQ(run_save(t, c), c.reply) << c.what;
    EXPECT_EQ(t.names(), c.tree) << c.what;
  }
  // Nothing in docs was replaced, and no temporary name is left beside the entries.
  EXPECT_EQ(t.names("docs"), std::string("doc.docx ") + (device ? "null.docx " : "") + "pipe.docx socket.docx sub.docx");
  EXPECT_EQ(t.read("docs/doc.docx"), "old");
  EXPECT_EQ(t.read("file"), "in the way");
  struct stat info {};
  ASSERT_EQ(::lstat(t.path("docs/pipe.docx").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(::lstat(t.path("docs/socket.docx").c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  if (device) {
    ASSERT_EQ(::lstat(t.path("docs/null.docx").c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }
}

// The earlier file is longer than the new content, so reading back exactly short shows that no
// tail of the old bytes remains. Its mode 0640 must survive, and so must its owner when running as
// root. The link itself must become a regular file while its target keeps its text.
TEST(OutputFiles, ReplacesContentModeAndLinks) {
  TempTree t;
  t.file("doc.docx", "a much longer earlier document");
  ASSERT_EQ(::chmod(t.path("doc.docx").c_str(), 0640), 0);
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    ASSERT_EQ(::chown(t.path("doc.docx").c_str(), qw::test::nobody_uid, qw::test::nobody_gid), 0);
  }
  t.file("target.txt", "link target");
  t.link("target.txt", "linked.docx");
  ASSERT_TRUE(qw::save_output_file_in_directory(t.root(), "doc.docx", bytes_of("short")).ok());
  ASSERT_TRUE(qw::save_output_file(t.path("linked.docx"), bytes_of("replaced")).ok());
  EXPECT_EQ(t.read("doc.docx"), "short");
  struct stat info {};
  ASSERT_EQ(::stat(t.path("doc.docx").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (as_root) {
    EXPECT_EQ(info.st_uid, qw::test::nobody_uid);
  }
  ASSERT_EQ(::lstat(t.path("linked.docx").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode)) << "the link itself is replaced";
  EXPECT_EQ(t.read("linked.docx"), "replaced");
  EXPECT_EQ(t.read("target.txt"), "link target");
  EXPECT_EQ(t.names(), "doc.docx linked.docx target.txt") << "no temporary file left";
}

TEST(OutputFiles, RelativePathsStayRelative) {
  TempTree t;
  // Relative paths resolve against the tree's root here. The directory is changed back before any
  // assertion, so a failure cannot leave the process inside the tree.
  ASSERT_EQ(::chdir(t.root().c_str()), 0);
  const auto in_directory = qw::save_output_file_in_directory("rel/dir", "a.docx", bytes_of("1"));
  const auto bare = qw::save_output_file("bare.pdf", bytes_of("2"));
  const auto empty_directory = qw::save_output_file_in_directory("", "b.docx", bytes_of("3"));
  ASSERT_EQ(::chdir("/"), 0);
  ASSERT_TRUE(in_directory.ok() && bare.ok() && empty_directory.ok());
  // Replies keep the relative form, and an empty directory gives the bare name.
  EXPECT_EQ(in_directory.value(), "rel/dir/a.docx");
  EXPECT_EQ(empty_directory.value(), "b.docx");
  EXPECT_EQ(t.read("rel/dir/a.docx"), "1");
  EXPECT_EQ(t.read("bare.pdf"), "2");
  EXPECT_EQ(t.read("b.docx"), "3");
}

TEST(OutputFiles, WriteFailingPartWayKeepsTheEarlierDocument) {
  TempTree t;
  t.file("doc.docx", "earlier");
  // Runs in a child so the size limit and the ignored signal stay out of the test process. With
  // the limit at 4 bytes, the 21-byte document cannot be written, and with SIGXFSZ ignored the
  // write fails with EFBIG, error 27, instead of ending the child.
  const std::string outcome = qw::test::run_in_child([&] {
    // Writes beyond 4 bytes fail with EFBIG, as a full disk would stop them.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto result = qw::save_output_file_in_directory(t.root(), "doc.docx", bytes_of("a longer new document"));
    return result.ok() ? std::string("written") : result.error();
  });
  EXPECT_EQ(outcome, "File too large (os error 27)");
  EXPECT_EQ(t.read("doc.docx"), "earlier");
  EXPECT_EQ(t.names(), "doc.docx");
}

// Runs the saves as an unprivileged user. The read-only file sits in a world-writable folder, so
// only its own 0444 mode refuses the replacement. The closed rows need a file or a folder made
// under a root-owned 0755 folder. Every row ends in error 13, and nothing new appears.
TEST(OutputFiles, PermissionRefusalsTouchNothing) {
  TempTree t;
  t.dir("open", 0777);
  t.file("open/readonly.docx", "kept");
  ASSERT_EQ(::chmod(t.path("open/readonly.docx").c_str(), 0444), 0);
  t.dir("closed", 0755);  // owned by root: nobody cannot write here
  const auto outcome = qw::test::run_unprivileged([&] {
    std::string text;
    for (const auto& [directory, name] : std::vector<std::pair<std::string, std::string>>{
             {"open", "readonly.docx"}, {"closed", "new.docx"}, {"closed/sub", "new.docx"}}) {
      const auto result = qw::save_output_file_in_directory(t.path(directory), name, bytes_of("new"));
      text += (result.ok() ? std::string("written") : result.error()) + "\n";
    }
    return text;
  });
  if (!outcome) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(*outcome,
            "Permission denied (os error 13)\nPermission denied (os error 13)\nPermission denied (os error 13)\n");
  EXPECT_EQ(t.read("open/readonly.docx"), "kept");
  EXPECT_EQ(t.names("open"), "readonly.docx");
  EXPECT_EQ(t.names("closed"), "");
}

}  // namespace
