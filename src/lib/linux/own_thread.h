#pragma once
// Runs one piece of work on a thread of its own, with a stack size of our choosing, and
// waits for it: start-up makes the application context this way.

#include <cstddef>
#include <functional>
#include <string>

namespace qw::linux_host {

struct ThreadOutcome {
  enum class End { finished, not_started, failed };
  End end = End::finished;
  int error_number = 0;  // why the thread could not be started
  std::string message;   // why the work failed, naming the thread
};

ThreadOutcome run_on_own_thread(const char* name, std::size_t stack_size, std::function<void()> work);

}  // namespace qw::linux_host
