#pragma once
// Start-up of the native host: the application context is made on a thread of its own,
// then the window opens and the main loop runs until the window is closed.

namespace qw::linux_host {

// Ends the process with exit code 0 once the window has been closed; returns 101 after
// a start-up failure, whose message has gone to standard error.
int run();

}  // namespace qw::linux_host
