// SPDX-License-Identifier: MIT
#include "search/parallel/thread_limit.hpp"

#if !MORVANE_SERIAL_THREADS
#include <tbb/global_control.h>
#include <tbb/info.h>
#endif

#include <algorithm>
#include <cstddef>

namespace morvane {

#if MORVANE_SERIAL_THREADS
struct ThreadLimit::Cap {};

unsigned UsableThreads() { return 1; }

ThreadLimit::ThreadLimit(unsigned) {}
#else
struct ThreadLimit::Cap {
  tbb::global_control control;
};

unsigned UsableThreads() {
  // More threads than the machine runs at once, or than the scheduler is
  // allowed, would only queue up.
  const std::size_t allowed =
      std::min(static_cast<std::size_t>(std::max(1, tbb::info::default_concurrency())),
               tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
  return static_cast<unsigned>(std::max<std::size_t>(allowed, 1));
}

ThreadLimit::ThreadLimit(unsigned most)
    : cap_(new Cap{
          tbb::global_control(tbb::global_control::max_allowed_parallelism, std::max(most, 1u))}) {}
#endif

ThreadLimit::~ThreadLimit() = default;

}  // namespace morvane
