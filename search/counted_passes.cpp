// SPDX-License-Identifier: MIT
#include "search/counted_passes.hpp"

#include "search/variant_pass.hpp"

#include <array>
#include <cstddef>

namespace morvane {
namespace {

// Hits summed by value and kind in a table of 1 MiB, which stays in a
// core's cache; a table three quarters full is emptied into the counts.
class ValueSums {
 public:
  ValueSums() : slots_(kSlots) {}

  void Add(const PassCounts::Entry& entry) {
    for (std::size_t slot = SlotOf(entry);; slot = (slot + 1) & (kSlots - 1)) {
      PassCounts::Entry& at = slots_[slot];
      if (at.count == 0) {
        at = entry;
        if (++used_ == kMostUsed) Into(*into_);
        return;
      }
      if (at.value == entry.value && at.kind == entry.kind) {
        at.count += entry.count;
        return;
      }
    }
  }
  // Where a full table goes.
  void EmptyInto(PassCounts& counts) { into_ = &counts; }
  // Empties the table into counts.
  void Into(PassCounts& counts) {
    for (PassCounts::Entry& at : slots_) {
      if (at.count == 0) continue;
      counts.Add(at.kind, at.value, at.count);
      at.count = 0;
    }
    used_ = 0;
  }

 private:
  static constexpr std::size_t kSlotBits = 16;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  static constexpr std::size_t kMostUsed = kSlots / 4 * 3;

  static std::size_t SlotOf(const PassCounts::Entry& entry) {
    const std::uint64_t mixed =
        (static_cast<std::uint64_t>(entry.value) ^ (entry.kind * 0x9E3779B97F4A7C15u)) *
        0xD6E8FEB86659FD93u;
    return static_cast<std::size_t>(mixed >> (64 - kSlotBits));
  }

  std::vector<PassCounts::Entry> slots_;
  std::size_t used_ = 0;
  PassCounts* into_ = nullptr;
};

}  // namespace

void CountPassesTogether(const RunSettings& run, std::uint32_t first, std::uint32_t count,
                         PassesCountedTogether& together) {
  // A thread's own table and pass, kept from task to task.
  thread_local ValueSums sums;
  thread_local PassOutcome pass;
  together.first = first;
  std::vector<PassOutcome>& passes = together.passes;
  passes.resize(count);
  if (count == 0) return;
  for (PassOutcome& outcome : passes) outcome.Clear();
  PassCounts& all = passes.back().counts;
  sums.EmptyInto(all);
  // Hits not counted by value, by kind: hits() holds them beside the others.
  std::array<std::int64_t, kCountedKinds> leftOut{};
  for (std::uint32_t i = 0; i < count; ++i) {
    VariantPass(run, first + i, pass);
    PassOutcome& outcome = passes[i];
    outcome.candidates = pass.candidates;
    outcome.placements = pass.placements;
    outcome.placementTries = pass.placementTries;
    std::array<std::int64_t, kCountedKinds> byValue{};
    for (const PassCounts::Entry& entry : pass.counts.entries()) {
      sums.Add(entry);
      byValue[entry.kind] += entry.count;
    }
    for (int kind = 0; kind < kCountedKinds; ++kind) {
      const auto k = static_cast<std::size_t>(kind);
      leftOut[k] += pass.counts.hits()[k] - byValue[k];
    }
  }
  sums.Into(all);
  for (int kind = 0; kind < kCountedKinds; ++kind)
    all.LeaveOut(kind, leftOut[static_cast<std::size_t>(kind)]);
}

}  // namespace morvane
