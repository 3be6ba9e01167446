/*
 * Checks that run_on_own_thread runs work on a new thread with the given name and stack size. It
 * also checks that its ThreadOutcome tells a finished run apart from a thrown exception and from a
 * thread that could not be created.
 */
#include "linux/own_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace qw::linux_host {
namespace {

// 8 << 20 = 8,388,608 bytes.
constexpr std::size_t eight_mib = 8u << 20;

TEST(OwnThread, RunsTheWorkWithTheStackAskedFor) {
  std::size_t stack = 0;
  char name[16] = {};
  const ThreadOutcome outcome = run_on_own_thread("app-context", eight_mib, [&] {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    // The 16-byte buffer matches the Linux thread-name limit, NUL included; "app-context" takes 12
    // of those bytes.
    pthread_getname_np(pthread_self(), name, sizeof name);
    // Far more than a default 1 MiB main-thread stack would hold.
    volatile std::uint8_t deep[6u << 20];
    // Writing both ends touches the full 6 MiB range, and volatile keeps the array from being
    // optimised away.
    deep[0] = 1;
    deep[sizeof deep - 1] = 2;
  });
  EXPECT_EQ(outcome.end, ThreadOutcome::End::finished);
  EXPECT_GE(stack, eight_mib);
  // The size may be rounded up for alignment, but must stay below 9 MiB.
  EXPECT_LT(stack, eight_mib + (1u << 20));
  EXPECT_STREQ(name, "app-context");
}

TEST(OwnThread, ReportsHowTheThreadEnded) {
  struct Case {
    std::size_t stack;
    std::function<void()> work;
    ThreadOutcome::End end;
    std::string message;
  };
  const std::vector<Case> cases = {
      {eight_mib, [] { throw std::logic_error("invalid version text: x"); }, ThreadOutcome::End::failed,
       "thread 'app-context' failed: invalid version text: x"},
      {eight_mib, [] { throw 7; }, ThreadOutcome::End::failed, "thread 'app-context' failed"},
      // No system gives a thread a stack of half the address space.
      {SIZE_MAX / 2, [] {}, ThreadOutcome::End::not_started, ""},
  };
  for (const auto& c : cases) {
    const ThreadOutcome outcome = run_on_own_thread("app-context", c.stack, c.work);
    EXPECT_EQ(outcome.end, c.end) << c.message;
    EXPECT_EQ(outcome.message, c.message);
    // Only a thread that never started carries an error number.
    EXPECT_EQ(outcome.error_number != 0, c.end == ThreadOutcome::End::not_started) << c.message;
  }
}

}  // namespace
}  // namespace qw::linux_host
