#include "core/process_launch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A stand-in program on a PATH of the test's own that records its arguments, one a
// line, and ends with the exit status it was made with.
class ProgramLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qw-launch-XXXXXX";
    bin_ = mkdtemp(pattern);
    saved_path_ = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", bin_.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    fs::remove_all(bin_);
  }
  void make_program(const std::string& name, int exit_status) {
    const fs::path program = bin_ / name;
    std::ofstream(program) << "#!/bin/sh\n"
                           << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                           << (bin_ / "record").string() << "'\n"
                           << "exit " << exit_status << "\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  std::string record() const {
    std::ifstream in(bin_ / "record");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path bin_;
  std::string saved_path_;
};

TEST_F(ProgramLaunch, ArgumentsArriveWholeAndAnyExitStatusSucceeds) {
  for (const int status : {0, 1, 7}) {
    make_program("opener", status);
    const auto result = qw::run_program_and_wait(
        "opener", {"/home/u/a, b/c d", "$(touch pwned)", "'quoted' \"too\""});
    ASSERT_TRUE(result.ok()) << result.error();
    // The record is complete when the call returns: the launcher waited for the end.
    EXPECT_EQ(record(), "/home/u/a, b/c d\n$(touch pwned)\n'quoted' \"too\"\n") << status;
    EXPECT_FALSE(fs::exists("pwned"));
  }
}

TEST_F(ProgramLaunch, StartFailuresAnswerTheLauncherText) {
  EXPECT_EQ(qw::run_program_and_wait("no-such-opener", {"/tmp"}).error(), "program not found");
  std::ofstream(bin_ / "not-executable") << "#!/bin/sh\n";
  fs::permissions(bin_ / "not-executable", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(qw::run_program_and_wait("not-executable", {"/tmp"}).error(),
            "Permission denied (os error 13)");
}

}  // namespace
