#include "linux/main_thread.h"

#include <glib.h>

#include <thread>

namespace qw::linux_host {
namespace {

std::thread::id main_thread_id;

gboolean run_queued(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  try {
    (*work)();
  } catch (...) {
    // Nothing may unwind through the main loop; the work itself answers its failures.
  }
  return G_SOURCE_REMOVE;
}

void free_queued(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void claim_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }

void run_on_main_thread(std::function<void()> work) {
  if (on_main_thread()) {
    work();
    return;
  }
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_queued, new std::function<void()>(std::move(work)),
                             free_queued);
}

}  // namespace qw::linux_host
