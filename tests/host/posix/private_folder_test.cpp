#include "posix/private_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../core/test_tree.h"

namespace {

using qw::test::TempTree;

// Makes folders in `directory`, with a document in each, and lets them go, over and
// over until the process ends: exports starting and ending at every moment.
void keep_exporting(const std::string& directory, int worker) {
  for (int round = 0;; ++round) {
    auto folder = qw::PrivateFolder::create_beside(directory + "/doc-" + std::to_string(worker) + ".pdf");
    if (!folder.ok()) continue;
    if (round % 2 == 0) folder.value().create_document();
  }
}

TEST(PrivateFolders, AClosingProcessLeavesNoneWhateverItInterrupts) {
  TempTree t;
  t.dir("out");
  for (int close_after_us : {0, 50, 200, 1000, 3000, 10000}) {
    for (int repeat = 0; repeat < 4; ++repeat) {
      const std::string outcome = qw::test::run_in_child([&] {
        for (int worker = 0; worker < 6; ++worker) std::thread(keep_exporting, t.path("out"), worker).detach();
        std::this_thread::sleep_for(std::chrono::microseconds(close_after_us));
        qw::remove_private_folders_for_exit();
        // The workers run on until the process has ended, as they do in the application.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::string("closed");
      });
      ASSERT_EQ(outcome, "closed");
      EXPECT_EQ(t.names("out"), "") << "closed after " << close_after_us << " µs";
    }
  }
}

TEST(PrivateFolders, AnOwnersFoldersGoAtOnceTheOthersStay) {
  TempTree t;
  t.dir("out");
  const int first_page = 0, second_page = 0;
  std::vector<qw::PrivateFolder> folders;
  for (const void* owner : {static_cast<const void*>(&first_page), static_cast<const void*>(&second_page)}) {
    for (const std::string name : {"a.pdf", "b.pdf"}) {
      auto folder = qw::PrivateFolder::create_beside(t.path("out/" + name), owner);
      ASSERT_TRUE(folder.ok()) << folder.error();
      ASSERT_TRUE(folder.value().create_document().ok());
      folders.push_back(std::move(folder.value()));
    }
  }
  EXPECT_EQ(TempTree::names_in(t.path("out")).size(), 4u);
  qw::remove_private_folders_of(&first_page);
  EXPECT_EQ(TempTree::names_in(t.path("out")).size(), 2u);
  // What is left of the first page's exports can only fail now.
  EXPECT_FALSE(folders[0].create_document().ok());
  folders.clear();
  EXPECT_EQ(t.names("out"), "");
}

}  // namespace
