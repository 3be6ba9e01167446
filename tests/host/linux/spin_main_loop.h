#pragma once
// Runs the main loop from a test until a condition holds.

#include <glib.h>
#include <gtest/gtest.h>

namespace qw::test {

// Runs the main loop until `done` holds, or fails the test after 30 s.
template <typename Done>
void spin_until(Done done) {
  const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  while (!done()) {
    g_main_context_iteration(nullptr, FALSE);
    if (g_get_monotonic_time() > deadline) {
      ADD_FAILURE() << "timed out";
      return;
    }
  }
}

}  // namespace qw::test
