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
  // Always queued: g_main_context_invoke would run the work right here, on this thread,
  // whenever it can acquire the default context, as it can between two iterations of a
  // loop that does not hold it throughout.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_queued, new std::function<void()>(std::move(work)), free_queued);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace qw::linux_host
