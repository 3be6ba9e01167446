#include "posix/private_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// A save in another process that stays at work until it is killed: its folder, with a
// document in it, is in `directory` once this returns.
pid_t start_save_elsewhere(const std::string& target) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    auto folder = qw::PrivateFolder::create_beside(target);
    if (folder.ok()) folder.value().create_document();
    ::write(ready[1], "r", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  ::read(ready[0], &byte, 1);
  ::close(ready[0]);
  return child;
}

TEST(PrivateFolders, ASaveRemovesOnlyTheFoldersEarlierRunsOfThisUserLeft) {
  TempTree t;
  t.dir("out");
  const std::string left = ".quirewise-00112233445566ff.tmp";
  t.dir("out/" + left, 0700);
  t.file("out/" + left + "/a.pdf", "%PDF- a whole document a killed save left");
  t.dir("out/.quirewise-aaaaaaaaaaaaaaaa.tmp", 0700);  // killed before its document
  // Not of our naming, not a folder, a link: they stay, and so does what a link leads to.
  t.dir("out/.quirewise-notours.tmp");
  t.dir("out/.quirewise-00112233445566FF.tmp");
  t.file("out/.quirewise-0000000000000000.tmp", "a file");
  t.dir("elsewhere");
  t.file("elsewhere/kept", "kept");
  ASSERT_EQ(::symlink(t.path("elsewhere").c_str(), t.path("out/.quirewise-1111111111111111.tmp").c_str()), 0);
  // Another user's folder of our naming stays.
  t.dir("out/.quirewise-2222222222222222.tmp", 0700);
  const bool other_user = ::chown(t.path("out/.quirewise-2222222222222222.tmp").c_str(), qw::test::nobody_uid,
                                  qw::test::nobody_gid) == 0;
  // Saves at work in this process and in another one keep their folders.
  auto own = qw::PrivateFolder::create_beside(t.path("out/b.pdf"));
  ASSERT_TRUE(own.ok()) << own.error();
  ASSERT_TRUE(own.value().create_document().ok());
  const pid_t elsewhere = start_save_elsewhere(t.path("out/c.pdf"));
  ASSERT_GT(elsewhere, 0);

  const auto before = TempTree::names_in(t.path("out"));
  auto later = qw::PrivateFolder::create_beside(t.path("out/d.pdf"));
  ASSERT_TRUE(later.ok()) << later.error();
  auto after = TempTree::names_in(t.path("out"));
  std::vector<std::string> expected;
  for (const auto& name : before) {
    if (name != left && name != ".quirewise-aaaaaaaaaaaaaaaa.tmp") expected.push_back(name);
  }
  EXPECT_EQ(after.size(), expected.size() + 1) << "only the later save's own folder is new";
  for (const auto& name : expected) {
    EXPECT_NE(std::find(after.begin(), after.end(), name), after.end()) << name << " stays";
  }
  EXPECT_EQ(t.read("elsewhere/kept"), "kept");
  if (!other_user) ADD_FAILURE() << "(not run) a folder of another user's: cannot chown here";

  // Killed, the other process's save has left its folder, which the next save removes.
  ::kill(elsewhere, SIGKILL);
  ::waitpid(elsewhere, nullptr, 0);
  auto next = qw::PrivateFolder::create_beside(t.path("out/e.pdf"));
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_EQ(TempTree::names_in(t.path("out")).size(), expected.size() + 1) << "one folder gone, one made";
}

}  // namespace
