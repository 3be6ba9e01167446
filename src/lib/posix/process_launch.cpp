/*
 * Runs a program found through PATH, passing its own name first and then the arguments, with this
 * process's environment, and waits for it to end.
 */
#include "core/process_launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace qw {

Result<Unit> run_program_and_wait(const std::string& program,
                                  const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // Room for the program name, each argument and the closing null pointer.
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t child = 0;
  const int started = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns its error number rather than setting errno.
  if (started == ENOENT) return Result<Unit>::failure("program not found");
  if (started != 0) return Result<Unit>::failure(os_error_text(started));

  int status = 0;
  // A wait cut short by a signal is retried.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Result<Unit>::failure(last_os_error_text());
  }
  return Unit{};
}

}  // namespace qw
