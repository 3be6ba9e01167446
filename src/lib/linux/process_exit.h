#pragma once
// How the process ends once its window has closed.

namespace qw::linux_host {

// Ends the process with 0 at once, from wherever the main loop stands: a dialog's loop
// and an export under way are abandoned, and the private folders that outputs under way
// are written in are removed first.
[[noreturn]] void exit_after_window_closed();

// SIGTERM, SIGINT and SIGHUP (a logout, a closed terminal, kill) end the process as
// closing its window does, from the main loop, with 0.
void close_on_termination_signals();

}  // namespace qw::linux_host
