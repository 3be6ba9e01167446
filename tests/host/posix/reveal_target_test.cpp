/*
 * Checks the path helpers behind revealing a file: whether a path exists, how a relative path is
 * made absolute, and which folder holds an entry. A fixture builds a temporary tree with a file
 * whose name has a comma and spaces, a folder, a link to that file and a link to a missing file,
 * so each test meets links, folders and awkward names together.
 */
#include "core/reveal_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../core/test_tree.h"

namespace fs = std::filesystem;

namespace {

class RevealTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.file("saved, copy 1.docx", "x");
    tree_.dir("out");
    tree_.link(tree_.path("gone.docx"), "dangling.docx");
    tree_.link(tree_.path("saved, copy 1.docx"), "link.docx");
  }
  qw::test::TempTree tree_;
};

TEST_F(RevealTarget, ExistenceFollowsLinksAndNamesThePathOnFailure) {
  struct Case {
    std::string path;
    bool exists;
  };
  const std::string r = tree_.root();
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
    // The message is compared only when the check failed as expected; a wrong success is already
    // reported by the line above.
    if (!c.exists && !result.ok()) {
      EXPECT_EQ(result.error(), "File does not exist: " + c.path);
    }
  }
}

TEST_F(RevealTarget, RelativePathIsTakenFromTheCurrentDirectory) {
  const fs::path before = fs::current_path();
  fs::current_path(tree_.root());
  const auto exists = qw::reveal::check_exists("saved, copy 1.docx");
  const auto absolute = qw::reveal::absolute_path("out/../saved, copy 1.docx");
  // The working directory is restored before any assertion, so a failing ASSERT cannot leave the
  // process inside the temporary tree.
  fs::current_path(before);
  EXPECT_TRUE(exists.ok());
  ASSERT_TRUE(absolute.ok());
  // The expected value keeps "out/.." as written: the relative path is set after the current
  // directory, not normalised.
  EXPECT_EQ(absolute.value(), tree_.path("out/../saved, copy 1.docx"));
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
