// SPDX-License-Identifier: MIT
#pragma once

#include "platform/race_annotations.hpp"

#if !MORVANE_SERIAL_THREADS
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>
#endif

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace morvane {

// Works out compute(i) for i = 0, 1, ... count - 1 on up to threadCount
// threads, and hands each result to apply(result) strictly in order of i,
// always from one thread at a time. A compute(i, result) fills `result` in
// place instead: it then gets a result that an earlier item left, already
// applied, and may keep its storage. At most inFlight results are computed
// ahead of the one applied. Once apply returns false, nothing more is
// applied: results computed ahead are dropped unseen. Returns whether every
// result was applied and apply never returned false. The serial build
// computes and applies one item after another on the calling thread.
//
// The scheduler's own hand-offs between threads happen out of the thread
// sanitizer's sight; every stage here marks what it takes over and what it
// hands on, so that the callers' code needs no marks of its own.
template <class Result, class Compute, class Apply>
bool RunInOrder(unsigned threadCount, unsigned inFlight, std::uint32_t count, Compute compute,
                Apply apply) {
  constexpr bool kInPlace = std::is_invocable_v<Compute&, std::uint32_t, Result&>;
#if MORVANE_SERIAL_THREADS
  // One after another on the calling thread, through one result.
  static_cast<void>(threadCount);
  static_cast<void>(inFlight);
  Result result{};
  for (std::uint32_t i = 0; i < count; ++i) {
    if constexpr (kInPlace) {
      compute(i, result);
    } else {
      result = compute(i);
    }
    if (!apply(result)) return false;
    if constexpr (!kInPlace) result = Result{};
  }
  return true;
#else
  // The stages pass only indices; a result waits in the slot of its index.
  // No more items are in flight than there are slots, and they are
  // consecutive, so no two share a slot.
  std::vector<Result> slots(inFlight);
  const auto slotOf = [&](std::uint32_t i) -> Result& { return slots[i % inFlight]; };
  std::uint32_t next = 0;
  std::atomic<bool> stopped{false};

  // Each stage first takes over the start of the run, before it reads a
  // capture. A Stage takes over what the last holder of `handOff` did, and at
  // the end of its scope hands on to the next holder and to the caller.
  static const char kStarted = 0;
  static const char kEnded = 0;
  class Stage {
   public:
    explicit Stage(const void* handOff) : handOff_(handOff) { HappensAfter(handOff_); }
    ~Stage() {
      HappensBefore(handOff_);
      HappensBefore(&kEnded);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

   private:
    const void* handOff_;
  };

  const auto take = [&](tbb::flow_control& control) -> std::uint32_t {
    HappensAfter(&kStarted);
    const Stage stage(&next);
    if (next == count || stopped.load()) {
      control.stop();
      return 0;
    }
    return next++;
  };
  const auto work = [&](std::uint32_t i) {
    HappensAfter(&kStarted);
    Result& slot = slotOf(i);
    const Stage stage(&slot);
    // Items behind a stop are dropped unseen; skip their work.
    if (stopped.load()) return i;
    if constexpr (kInPlace) {
      compute(i, slot);
    } else {
      slot = compute(i);
    }
    return i;
  };
  const auto give = [&](std::uint32_t i) {
    HappensAfter(&kStarted);
    Result& slot = slotOf(i);
    const Stage stage(&slot);
    const Stage applying(&apply);
    if (!stopped.load() && !apply(slot)) stopped.store(true);
    if constexpr (!kInPlace) slot = Result{};  // its storage goes at once
  };

  using tbb::filter_mode;
  const auto stages = tbb::make_filter<void, std::uint32_t>(filter_mode::serial_in_order, take) &
                      tbb::make_filter<std::uint32_t, std::uint32_t>(filter_mode::parallel, work) &
                      tbb::make_filter<std::uint32_t, void>(filter_mode::serial_in_order, give);
  tbb::task_arena arena(static_cast<int>(threadCount));
  HappensBefore(&kStarted);
  arena.execute([&] { tbb::parallel_pipeline(inFlight, stages); });
  HappensAfter(&kEnded);
  return !stopped.load();
#endif
}

}  // namespace morvane
