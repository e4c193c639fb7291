// SPDX-License-Identifier: MIT
#pragma once

#if !MORVANE_SERIAL_THREADS
#include <tbb/task_arena.h>
#endif

#include <memory>

namespace morvane {

// The most threads that a run can use at once: as many as the machine runs,
// or fewer while a ThreadLimit holds. Always 1 in the serial build.
unsigned UsableThreads();

// While it lives, no run of the program uses more than `most` threads.
class ThreadLimit {
 public:
  explicit ThreadLimit(unsigned most);
  ~ThreadLimit();
  ThreadLimit(const ThreadLimit&) = delete;
  ThreadLimit& operator=(const ThreadLimit&) = delete;

 private:
  struct Cap;
  std::unique_ptr<Cap> cap_;
};

// job(), its parallel loops on at most `threads` threads; returns its result.
template <class Job>
decltype(auto) OnThreads([[maybe_unused]] unsigned threads, Job&& job) {
#if MORVANE_SERIAL_THREADS
  return job();
#else
  return tbb::task_arena(static_cast<int>(threads)).execute(job);
#endif
}

}  // namespace morvane
