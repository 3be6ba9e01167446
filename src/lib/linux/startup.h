#pragma once
// Start-up of the native host: the application context is made on a thread of its own,
// then the window opens and the main loop runs until the window is closed.

#include <string>

#include "linux/host_extensions.h"

namespace qw::linux_host {

// Ends the process with exit code 0 once the window has been closed; returns 101 after
// a start-up failure, whose message has gone to standard error. `extensions` are what
// this build adds to the application.
int run(const HostExtensions& extensions = {});

// For a part of the set-up that completes in the main loop: ends the process as a
// failed set-up does, with "Failed to setup app: " and `problem` on standard error.
[[noreturn]] void end_with_failed_setup(const std::string& problem);

}  // namespace qw::linux_host
