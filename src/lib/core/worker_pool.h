#pragma once
// A bounded set of worker threads that run queued work in the order it came.
//
// Workers are started as work arrives, up to the bound, and are never joined: work may
// sit in a system call that does not return (a network share that stopped answering),
// and the process must still be able to end at any moment. Work that waits while every
// worker is busy stays queued until one is free.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qw {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t max_workers);
  // Workers that are idle end; one still busy ends after its work and the queue's rest.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `work`. When no worker runs and none can be started, nothing is queued and
  // the system's reason is given back.
  std::optional<std::string> submit(std::function<void()> work);

 private:
  struct State;
  static void serve(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
};

}  // namespace qw
