// SPDX-License-Identifier: MIT
#pragma once

#include "platform/race_annotations.hpp"

// The scheduler hands a task's captures to its thread out of
// ThreadSanitizer's sight (see side_by_side.hpp): a thread-sanitized build
// makes each item just before its use, as the serial build does.
#if !MORVANE_SERIAL_THREADS && !defined(MORVANE_THREAD_SANITIZER)
#define MORVANE_MADE_AHEAD 1
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#else
#define MORVANE_MADE_AHEAD 0
#endif

#include <array>
#include <cstddef>
#include <cstdint>

namespace morvane {

// make(i, item) then use(i, item) for i = 0, 1, ... count - 1, in order, on
// the calling thread, the items taking the N buffers in turn (make may keep
// the storage that an earlier item left in its buffer); while item i is
// used, items up to i + N - 1 are made on other threads where they are free
// (else by the calling thread, as it waits for one). Stops after the first
// use that returns false, once the items being made are done; returns
// whether every use returned true. The serial build makes each item just
// before its use.
template <class Item, std::size_t N, class Make, class Use>
bool MadeAheadInOrder(std::uint32_t count, std::array<Item, N>& buffers, Make make, Use use) {
  static_assert(N >= 2, "an item made while one is used");
#if !MORVANE_MADE_AHEAD
  for (std::uint32_t i = 0; i < count; ++i) {
    make(i, buffers[i % N]);
    if (!use(i, static_cast<const Item&>(buffers[i % N]))) return false;
  }
  return true;
#else
  // Isolated: waiting for an item, the thread takes on the items' work
  // alone, never a long task of the caller's.
  return tbb::this_task_arena::isolate([&] {
    std::array<tbb::task_group, N> making;
    const auto start = [&](std::uint32_t i) {
      if (i < count) making[i % N].run([&make, &buffers, i] { make(i, buffers[i % N]); });
    };
    const auto waitAll = [&] {
      for (tbb::task_group& group : making) group.wait();
    };
    for (std::uint32_t i = 0; i + 1 < N; ++i) start(i);
    for (std::uint32_t i = 0; i < count; ++i) {
      try {
        making[i % N].wait();
      } catch (...) {
        waitAll();
        throw;
      }
      // Into the buffer of the item used last.
      start(i + N - 1);
      bool used = false;
      try {
        used = use(i, static_cast<const Item&>(buffers[i % N]));
      } catch (...) {
        waitAll();
        throw;
      }
      if (!used) {
        waitAll();
        return false;
      }
    }
    return true;
  });
#endif
}

}  // namespace morvane
