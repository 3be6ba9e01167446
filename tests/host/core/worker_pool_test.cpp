#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Work that holds its worker until the gate of its key opens, counting what runs.
struct Gates {
  std::mutex lock;
  std::condition_variable changed;
  std::map<std::string, bool> open;
  std::map<std::string, int> running, most, done;

  std::function<void()> work(const std::string& key) {
    return [this, key] {
      std::unique_lock guard(lock);
      most[key] = std::max(most[key], ++running[key]);
      changed.notify_all();
      changed.wait(guard, [&] { return open[key]; });
      --running[key];
      ++done[key];
      changed.notify_all();
    };
  }

  bool wait_until(const std::function<bool()>& condition) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, 10s, condition);
  }

  void release(const std::string& key) {
    std::lock_guard guard(lock);
    open[key] = true;
    changed.notify_all();
  }
};

TEST(WorkerPool, WorkThatNeverEndsHoldsOnlyItsOwnKeysWorkers) {
  // Gates outlive the pool's workers: the stalled ones are let go only at the end.
  static Gates gates;
  qw::WorkerPool pool(4, 12);
  // A share that stopped answering: 64 pieces of work, never done while the test looks.
  for (int i = 0; i < 64; ++i) ASSERT_FALSE(pool.submit("/stalled", gates.work("/stalled")));
  ASSERT_TRUE(gates.wait_until([] { return gates.running["/stalled"] == 4; }));
  // Another folder's work, and work of no key, run meanwhile, each up to the bound.
  gates.release("/local");
  gates.release("");
  for (int i = 0; i < 20; ++i) {
    ASSERT_FALSE(pool.submit("/local", gates.work("/local")));
    ASSERT_FALSE(pool.submit(gates.work("")));
  }
  EXPECT_TRUE(gates.wait_until([] { return gates.done["/local"] == 20 && gates.done[""] == 20; }));
  {
    std::lock_guard guard(gates.lock);
    EXPECT_EQ(gates.running["/stalled"], 4);
    EXPECT_EQ(gates.most["/stalled"], 4);
    EXPECT_LE(gates.most["/local"], 4);
    EXPECT_LE(gates.most[""], 4);
  }
  // Once the share answers, the rest of its work runs, four at a time.
  gates.release("/stalled");
  EXPECT_TRUE(gates.wait_until([] { return gates.done["/stalled"] == 64; }));
  std::lock_guard guard(gates.lock);
  EXPECT_EQ(gates.most["/stalled"], 4);
}

TEST(WorkerPool, EveryWorkerBusyLeavesWorkQueuedUntilOneIsFree) {
  static Gates gates;
  qw::WorkerPool pool(2, 4);
  // Three keys of two workers each want six workers; four exist.
  for (const std::string key : {"a", "b", "c"}) {
    for (int i = 0; i < 2; ++i) ASSERT_FALSE(pool.submit(key, gates.work(key)));
  }
  ASSERT_TRUE(gates.wait_until([] { return gates.running["a"] + gates.running["b"] + gates.running["c"] == 4; }));
  std::this_thread::sleep_for(100ms);
  {
    std::lock_guard guard(gates.lock);
    EXPECT_EQ(gates.running["a"] + gates.running["b"] + gates.running["c"], 4);
  }
  gates.release("a");
  gates.release("b");
  gates.release("c");
  EXPECT_TRUE(gates.wait_until([] { return gates.done["a"] + gates.done["b"] + gates.done["c"] == 6; }));
}

}  // namespace
