// SPDX-License-Identifier: MIT
#pragma once

// Parallel loops and sort, on the caller's threads (oneTBB), or one after
// another on the calling thread in the serial build.
//
// The scheduler's loops hand their task objects, and the bodies in them,
// from thread to thread inside its library, out of ThreadSanitizer's sight,
// which then reports races in the scheduler's own headers and in every
// body's first read. A thread-sanitized build therefore runs these loops on
// the calling thread: its runs still share the engine's parts between the
// threads of the run's pipeline, whose hand-offs are marked.

#include "platform/race_annotations.hpp"

#if !MORVANE_SERIAL_THREADS
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>
#include <tbb/task_arena.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>

namespace morvane {

#if MORVANE_SERIAL_THREADS || defined(MORVANE_THREAD_SANITIZER)
inline constexpr bool kLoopsSideBySide = false;
#else
inline constexpr bool kLoopsSideBySide = true;
#endif

// body(i) for every i from first to last - 1, side by side.
template <class Index, class Body>
void SideBySide(Index first, Index last, Body&& body) {
  if constexpr (kLoopsSideBySide) {
#if !MORVANE_SERIAL_THREADS
    tbb::parallel_for(first, last, body);
#endif
  } else {
    for (Index i = first; i < last; ++i) body(i);
  }
}

// body(i) for every i from first to last - 1, side by side, each its own
// task: for jobs of very unequal size, the largest first, none waits behind
// another on a busy thread.
template <class Index, class Body>
void EachSideBySide(Index first, Index last, Body&& body) {
  if constexpr (kLoopsSideBySide) {
#if !MORVANE_SERIAL_THREADS
    tbb::parallel_for(
        tbb::blocked_range<Index>(first, last, 1),
        [&](const tbb::blocked_range<Index>& one) {
          for (Index i = one.begin(); i < one.end(); ++i) body(i);
        },
        tbb::simple_partitioner());
#endif
  } else {
    for (Index i = first; i < last; ++i) body(i);
  }
}

// body(begin, end) for stretches of first..last - 1 of about `grain` each;
// one stretch of them all where the caller's threads are one.
template <class Index, class Body>
void StretchesSideBySide(Index first, Index last, Index grain, Body&& body) {
  if constexpr (kLoopsSideBySide) {
#if !MORVANE_SERIAL_THREADS
    if (tbb::this_task_arena::max_concurrency() == 1) {
      if (first < last) body(first, last);
      return;
    }
    tbb::parallel_for(
        tbb::blocked_range<Index>(first, last, grain),
        [&](const tbb::blocked_range<Index>& stretch) { body(stretch.begin(), stretch.end()); });
#endif
  } else {
    static_cast<void>(grain);
    if (first < last) body(first, last);
  }
}

// Every job, side by side where a thread is free. While it waits for the
// others, the caller takes on none of the run's other work: it is back as
// soon as they are done.
template <class... Jobs>
void AllSideBySide(Jobs&&... jobs) {
  const std::array<std::function<void()>, sizeof...(Jobs)> all{std::forward<Jobs>(jobs)...};
  const auto each = [&] {
    SideBySide(std::size_t{0}, all.size(), [&](std::size_t i) { all[i](); });
  };
#if !MORVANE_SERIAL_THREADS
  if constexpr (kLoopsSideBySide) {
    tbb::this_task_arena::isolate(each);
    return;
  }
#endif
  each();
}

// Sorts, side by side when there is much to sort.
template <class Iterator, class Less>
void SortSideBySide(Iterator begin, Iterator end, Less less) {
  if constexpr (kLoopsSideBySide) {
#if !MORVANE_SERIAL_THREADS
    constexpr auto kOneThread = 1 << 16;  // fewer elements sort faster on one
    if (end - begin >= kOneThread) {
      tbb::parallel_sort(begin, end, less);
      return;
    }
#endif
  }
  std::sort(begin, end, less);
}

}  // namespace morvane
