#pragma once
// Work that must run on the thread that owns GTK and the web view.

#include <functional>

namespace qw::linux_host {

// Records the calling thread as the main thread; called once at start-up.
void claim_main_thread();
bool on_main_thread();

// Runs `work` now when called on the main thread, else queues it for the main loop.
void run_on_main_thread(std::function<void()> work);

}  // namespace qw::linux_host
