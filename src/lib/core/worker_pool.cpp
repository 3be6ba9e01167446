#include "core/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace qw {

namespace {

// What one key has queued and under way.
struct KeyLoad {
  std::size_t queued = 0;
  std::size_t running = 0;
};

struct Job {
  std::string key;
  KeyLoad* load;  // its key's, in State::loads, whose nodes stay put
  std::function<void()> work;
};

}  // namespace

struct WorkerPool::State {
  std::mutex lock;
  std::condition_variable ready;
  std::deque<Job> queue;
  std::map<std::string, KeyLoad> loads;  // keys with work queued or under way
  std::size_t workers_per_key = 0;
  std::size_t max_workers = 0;
  std::size_t workers = 0;
  std::size_t idle = 0;
  std::size_t starting = 0;  // started, not yet waiting for work
  bool closing = false;

  // The first queued job whose key has a worker to spare.
  std::deque<Job>::iterator next_runnable() {
    return std::find_if(queue.begin(), queue.end(), [&](const Job& job) { return job.load->running < workers_per_key; });
  }

  // How many queued jobs could start at once, were there workers enough.
  std::size_t runnable() const {
    std::size_t count = 0;
    for (const auto& [key, load] : loads) {
      if (load.running < workers_per_key) count += std::min(load.queued, workers_per_key - load.running);
    }
    return count;
  }

  void settle(const std::string& key) {
    const auto found = loads.find(key);
    if (found->second.queued == 0 && found->second.running == 0) loads.erase(found);
  }
};

void WorkerPool::serve(const std::shared_ptr<State>& state) {
  std::unique_lock guard(state->lock);
  --state->starting;
  for (;;) {
    ++state->idle;
    auto next = state->queue.end();
    state->ready.wait(guard, [&] {
      next = state->next_runnable();
      return next != state->queue.end() || state->closing;
    });
    --state->idle;
    if (next == state->queue.end()) break;
    Job job = std::move(*next);
    state->queue.erase(next);
    --job.load->queued;
    ++job.load->running;
    guard.unlock();
    try {
      job.work();
    } catch (...) {
      // The work answers its own failures; nothing may end the worker.
    }
    job.work = nullptr;  // what it captured goes before the next piece starts
    guard.lock();
    --job.load->running;
    state->settle(job.key);
    // Work of this key that waited for room may go now: this worker takes it unless
    // work of another key was waiting for a worker, and then an idle one may take it.
    state->ready.notify_one();
  }
  --state->workers;
}

WorkerPool::WorkerPool(std::size_t workers_per_key, std::size_t max_workers) : state_(std::make_shared<State>()) {
  state_->workers_per_key = std::max<std::size_t>(workers_per_key, 1);
  state_->max_workers = std::max(max_workers, state_->workers_per_key);
}

WorkerPool::~WorkerPool() {
  std::lock_guard guard(state_->lock);
  state_->closing = true;
  state_->ready.notify_all();
}

std::optional<std::string> WorkerPool::submit(std::function<void()> work) { return submit(std::string(), std::move(work)); }

std::optional<std::string> WorkerPool::submit(std::string key, std::function<void()> work) {
  std::lock_guard guard(state_->lock);
  // Queued first: a worker that is about to wait takes it either way.
  KeyLoad* load = &state_->loads[key];
  ++load->queued;
  state_->queue.push_back({std::move(key), load, std::move(work)});
  while (state_->idle + state_->starting < state_->runnable() && state_->workers < state_->max_workers) {
    try {
      std::thread([state = state_] { serve(state); }).detach();
      ++state_->workers;
      ++state_->starting;
    } catch (const std::system_error& error) {
      if (state_->workers == 0) {
        Job refused = std::move(state_->queue.back());
        state_->queue.pop_back();
        --refused.load->queued;
        state_->settle(refused.key);
        return error.what();
      }
      break;
    }
  }
  state_->ready.notify_one();
  return std::nullopt;
}

}  // namespace qw
