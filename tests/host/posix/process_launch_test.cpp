#include "core/process_launch.h"

#include <gtest/gtest.h>

#include <string>

#include "stand_in_program.h"
#include "../core/test_tree.h"

namespace {

using qw::test::StandInProgram;
using qw::test::TempTree;

TEST(ProgramLaunch, ArgumentsArriveWholeAndAnyExitStatusSucceeds) {
  // Nonzero exit statuses must still give ok: only a failure to start counts as an error.
  for (const int status : {0, 1, 7}) {
    TempTree tree;
    StandInProgram opener(tree, "opener", status);
    // Commas, spaces, shell syntax and quotes would change the one-per-line record if anything
    // split or expanded them.
    const auto result = qw::run_program_and_wait(
        "opener", {"/home/u/a, b/c d", "$(touch pwned)", "'quoted' \"too\"", "-x"});
    ASSERT_TRUE(result.ok()) << result.error();
    // The record is complete when the call returns: the launcher waited for the end.
    EXPECT_EQ(opener.record(), "/home/u/a, b/c d\n$(touch pwned)\n'quoted' \"too\"\n-x\n")
        << status;
  }
}

TEST(ProgramLaunch, StartFailuresAnswerTheLauncherText) {
  TempTree tree;
  StandInProgram opener(tree, "opener", 0);
  opener.uninstall();
  EXPECT_EQ(qw::run_program_and_wait("opener", {"/tmp"}).error(), "program not found");
  tree.file("bin/opener", "#!/bin/sh\n");  // present but not executable
  EXPECT_EQ(qw::run_program_and_wait("opener", {"/tmp"}).error(),
            "Permission denied (os error 13)");
  // Neither failed start ran the program, so no record exists.
  EXPECT_EQ(opener.record(), std::nullopt);
}

}  // namespace
