/*
 * Tests the qw::reveal helpers against a scratch directory under /tmp. check_exists is tried on
 * files, directories, symlinks and malformed paths, and its error text is checked. absolute_path
 * is checked to join a relative path onto the current directory, and containing_folder to pick the
 * folder an entry is shown in. The fixture builds the tree before each test and removes it
 * afterwards.
 */
#include "core/reveal_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh tree: a file whose name holds a comma and spaces, a subdirectory "out", a
// link to a target that is never made, and a link to the file.
class RevealTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qw-reveal-XXXXXX";
    root_ = mkdtemp(pattern);
    std::ofstream(root_ / "saved, copy 1.docx") << "x";
    fs::create_directory(root_ / "out");
    fs::create_symlink(root_ / "gone.docx", root_ / "dangling.docx");
    fs::create_symlink(root_ / "saved, copy 1.docx", root_ / "link.docx");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(RevealTarget, ExistenceFollowsLinksAndNamesThePathOnFailure) {
  struct Case {
    std::string path;
    bool exists;
  };
  const std::string r = root_.string();
  // The NUL case is built with std::string(1, '\0'), so the string keeps its full length and the
  // embedded NUL reaches check_exists instead of cutting the path short.
  const std::vector<Case> cases = {
      {r + "/saved, copy 1.docx", true},
      {r + "/out", true},  // a directory passes like a file
      {r + "/out/", true},
      {r + "/link.docx", true},
      {r + "/dangling.docx", false},
      {r + "/missing.docx", false},
      {"", false},
      {r + "/saved, copy 1.docx" + std::string(1, '\0') + "junk", false},  // NUL is no path
  };
  for (const auto& c : cases) {
    const auto result = qw::reveal::check_exists(c.path);
    EXPECT_EQ(result.ok(), c.exists) << c.path;
    // The error text is compared only when failure was both expected and seen; a wrong outcome has
    // already been reported by the line above.
    if (!c.exists && !result.ok()) {
      EXPECT_EQ(result.error(), "File does not exist: " + c.path);
    }
  }
}

TEST_F(RevealTarget, RelativePathIsTakenFromTheCurrentDirectory) {
  const fs::path before = fs::current_path();
  // The process's current directory is restored before any ASSERT can return early, since TearDown
  // deletes root_.
  fs::current_path(root_);
  const auto exists = qw::reveal::check_exists("saved, copy 1.docx");
  const auto absolute = qw::reveal::absolute_path("out/../saved, copy 1.docx");
  fs::current_path(before);
  EXPECT_TRUE(exists.ok());
  ASSERT_TRUE(absolute.ok());
  // The expected value keeps "out/.." as given: the current directory is prefixed and nothing is
  // collapsed.
  EXPECT_EQ(absolute.value(), root_.string() + "/out/../saved, copy 1.docx");
  EXPECT_EQ(qw::reveal::absolute_path("/already/absolute").value(), "/already/absolute");
}

TEST(ContainingFolder, IsTheParentOfTheNamedEntry) {
  struct Case {
    std::string absolute;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"/home/u/proj/code.docx", "/home/u/proj"},
      {"/home/u/proj/out/", "/home/u/proj"},  // a directory is shown in its parent
      {"/home/u/proj/out//", "/home/u/proj"},
      {"/code.docx", "/"},
      {"/", "/"},
      {"/home/u/a, b/c d.docx", "/home/u/a, b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qw::reveal::containing_folder(c.absolute), c.folder) << c.absolute;
  }
}

}  // namespace
