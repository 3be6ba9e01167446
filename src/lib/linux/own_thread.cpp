/*
 * Starts a pthread with the requested stack size, runs the work there and joins it, so the caller
 * blocks until the work ends. The work and its outcome live in a ThreadStart on the caller's
 * stack, which the thread reaches by pointer because the caller joins before returning.
 */
#include "linux/own_thread.h"

#include <pthread.h>

#include <exception>

namespace qw::linux_host {
namespace {

struct ThreadStart {
  const char* name;
  std::function<void()> work;
  ThreadOutcome outcome;
};

void* thread_main(void* data) {
  auto* start = static_cast<ThreadStart*>(data);
  pthread_setname_np(pthread_self(), start->name);
  // Every exception is caught here, so none leaves the thread function, and the outcome names the
  // thread.
  try {
    start->work();
  } catch (const std::exception& error) {
    start->outcome = {ThreadOutcome::End::failed, 0, std::string("thread '") + start->name + "' failed: " + error.what()};
  } catch (...) {
    start->outcome = {ThreadOutcome::End::failed, 0, std::string("thread '") + start->name + "' failed"};
  }
  return nullptr;
}

}  // namespace

ThreadOutcome run_on_own_thread(const char* name, std::size_t stack_size, std::function<void()> work) {
  ThreadStart start{name, std::move(work), {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // If the stack size is refused, pthread_create is skipped and that error number is reported as
  // not_started.
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread;
  if (error == 0) error = pthread_create(&thread, &attributes, thread_main, &start);
  pthread_attr_destroy(&attributes);
  if (error != 0) return {ThreadOutcome::End::not_started, error, {}};
  pthread_join(thread, nullptr);
  return std::move(start.outcome);
}

}  // namespace qw::linux_host
