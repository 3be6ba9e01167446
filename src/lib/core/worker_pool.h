#pragma once
// A bounded set of worker threads that run queued work in the order it came, each piece
// under a key (the folder it works in, say): at most a few workers run work of one key
// at once, so that work which never returns (a network share that stopped answering)
// holds only its own key's workers, and work of other keys still finds one.
//
// Workers are started as work arrives, up to the bounds, and are never joined: work may
// sit in a system call that does not return, and the process must still be able to end
// at any moment. Work that finds its key's workers all busy, or every worker busy, stays
// queued until one is free; work behind it under other keys goes first meanwhile.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qw {

class WorkerPool {
 public:
  // At most `workers_per_key` workers on one key's work, `max_workers` in all.
  WorkerPool(std::size_t workers_per_key, std::size_t max_workers);
  // Workers that are idle end; one still busy ends after its work and the queue's rest.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `work` under `key`. When no worker runs and none can be started, nothing is
  // queued and the system's reason is given back.
  std::optional<std::string> submit(std::string key, std::function<void()> work);
  // The same under the empty key, which all such work shares.
  std::optional<std::string> submit(std::function<void()> work);

 private:
  struct State;
  static void serve(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
};

}  // namespace qw
