#include "posix/project_root.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <variant>
#include <vector>

#include "core/project_file_batch.h"
#include "core/project_file_reading.h"
#include "core/project_listing.h"
#include "../core/test_tree.h"

namespace {

using qw::test::TempTree;

std::string outcome_of(const qw::Result<std::vector<std::uint8_t>>& read) {
  return read.ok() ? "read " + std::string(read.value().begin(), read.value().end()) : read.error();
}

// A root that is a file names no folder to list or read in: its own bytes are no
// project file, whichever entry asks for them, alone or in a batch.
TEST(ProjectRoot, AFileOrALinkToOneIsRefusedForEveryEntryAsTheListingRefusesIt) {
  TempTree t;
  t.file("main.c", "int secret;\n");
  ASSERT_EQ(::symlink("main.c", t.path("link.c").c_str()), 0);
  const std::string refusal = std::string(qw::root_not_directory_text) + t.path("main.c");
  for (const std::string& root : {t.path("main.c"), t.path("link.c")}) {
    const auto listing = qw::list_project_files(root);
    EXPECT_EQ(listing.ok() ? "listed" : listing.error(), refusal) << root;
    std::vector<qw::FileToRead> batch;
    for (const std::string entry : {"", ".", "main.c", "../main.c"}) {
      EXPECT_EQ(outcome_of(qw::read_project_file(root, entry)), refusal) << root << " entry '" << entry << "'";
      batch.push_back(std::make_tuple(entry, std::optional<std::string>()));
    }
    const auto read = qw::read_project_files(root, batch);
    ASSERT_TRUE(read.ok()) << read.error();
    for (const auto& reading : read.value()) {
      const auto* error = std::get_if<std::string>(&reading);
      EXPECT_EQ(error ? *error : "not refused", refusal) << root << ", in a batch";
    }
  }
  // A folder's entry "" is the folder itself, as before.
  EXPECT_EQ(outcome_of(qw::read_project_file(t.root(), "")), "Is a directory (os error 21)");
}

}  // namespace
