// Runs the real application binary and checks how start-up ends.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Exit {
  int code = -1;
  std::string standard_error;
};

// Runs `binary` with `args` and an environment without any display.
Exit run_without_display(const std::string& binary, const std::vector<std::string>& args) {
  // Every inherited variable except DISPLAY and WAYLAND_DISPLAY is copied, so the child has no X11
  // or Wayland display to open while everything else, such as PATH, stays as in the test.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    if (variable.starts_with("DISPLAY=") || variable.starts_with("WAYLAND_DISPLAY=")) continue;
    environment.push_back(variable);
  }
  // The const_casts only suit the char* const arrays posix_spawn takes; binary, args and
  // environment outlive the spawn, so the pointers stay valid.
  std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int pipe_ends[2];
  EXPECT_EQ(pipe(pipe_ends), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  pid_t child = 0;
  EXPECT_EQ(posix_spawn(&child, binary.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end, or the read loop below would never see end of file and would
  // block after the child exits.
  close(pipe_ends[1]);

  Exit result;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) result.standard_error.append(buffer, n);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal leaves code at -1, which the test's check for 101 then reports.
  if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
  return result;
}

TEST(Startup, WithoutADisplayEndsWithCode101AndSaysWhy) {
  // Arguments change nothing: not even GTK's own --display is looked at.
  const std::vector<std::vector<std::string>> argument_lists = {{}, {"--display=:0"}, {"--help"}, {"/tmp"}};
  // Both the shipped and the automation build must fail the same way, for each argument list.
  for (const char* binary : {QW_BINARY, QW_AUTOMATION_BINARY}) {
    for (const auto& args : argument_lists) {
      const Exit exit = run_without_display(binary, args);
      EXPECT_EQ(exit.code, 101) << binary;
      EXPECT_EQ(exit.standard_error, "error while building the application: cannot open display\n") << binary;
    }
  }
}

}  // namespace
