#include "core/worker_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace qw {

struct WorkerPool::State {
  std::mutex lock;
  std::condition_variable ready;
  std::deque<std::function<void()>> queue;
  std::size_t max_workers = 0;
  std::size_t workers = 0;
  std::size_t idle = 0;
  bool closing = false;
};

void WorkerPool::serve(const std::shared_ptr<State>& state) {
  std::unique_lock guard(state->lock);
  for (;;) {
    ++state->idle;
    state->ready.wait(guard, [&] { return !state->queue.empty() || state->closing; });
    --state->idle;
    if (state->queue.empty()) break;
    auto work = std::move(state->queue.front());
    state->queue.pop_front();
    guard.unlock();
    try {
      work();
    } catch (...) {
      // The work answers its own failures; nothing may end the worker.
    }
    work = nullptr;  // what it captured goes before the next piece starts
    guard.lock();
  }
  --state->workers;
}

WorkerPool::WorkerPool(std::size_t max_workers) : state_(std::make_shared<State>()) {
  state_->max_workers = max_workers == 0 ? 1 : max_workers;
}

WorkerPool::~WorkerPool() {
  std::lock_guard guard(state_->lock);
  state_->closing = true;
  state_->ready.notify_all();
}

std::optional<std::string> WorkerPool::submit(std::function<void()> work) {
  std::lock_guard guard(state_->lock);
  // Queued first: a worker that is about to wait takes it either way.
  state_->queue.push_back(std::move(work));
  if (state_->idle < state_->queue.size() && state_->workers < state_->max_workers) {
    try {
      std::thread([state = state_] { serve(state); }).detach();
      ++state_->workers;
    } catch (const std::system_error& error) {
      if (state_->workers == 0) {
        state_->queue.pop_back();
        return error.what();
      }
    }
  }
  state_->ready.notify_one();
  return std::nullopt;
}

}  // namespace qw
