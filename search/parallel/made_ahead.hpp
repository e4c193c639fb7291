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
#include <cstdint>

namespace morvane {

// make(i, item) then use(i, item) for i = 0, 1, ... count - 1, in order, on
// the calling thread, the items alternating between the two buffers (make
// may keep the storage that an earlier item left in its buffer); while item
// i is used, item i + 1 is made on another thread where one is free (else
// by the calling thread, after the use). Stops after the first use that
// returns false; returns whether every use returned true. The serial build
// makes each item just before its use.
template <class Item, class Make, class Use>
bool MadeAheadInOrder(std::uint32_t count, std::array<Item, 2>& buffers, Make make, Use use) {
  if (count == 0) return true;
  make(std::uint32_t{0}, buffers[0]);
  for (std::uint32_t i = 0; i < count; ++i) {
    Item& current = buffers[i % 2];
    Item& next = buffers[(i + 1) % 2];
#if !MORVANE_MADE_AHEAD
    if (!use(i, static_cast<const Item&>(current))) return false;
    if (i + 1 < count) make(i + 1, next);
#else
    // Isolated: waiting for the item made ahead, the thread takes on that
    // item's work alone, never a long task of the caller's.
    const bool going = tbb::this_task_arena::isolate([&] {
      tbb::task_group ahead;
      if (i + 1 < count) ahead.run([&next, &make, i] { make(i + 1, next); });
      bool used = false;
      try {
        used = use(i, static_cast<const Item&>(current));
      } catch (...) {
        ahead.wait();
        throw;
      }
      ahead.wait();
      return used;
    });
    if (!going) return false;
#endif
  }
  return true;
}

}  // namespace morvane
