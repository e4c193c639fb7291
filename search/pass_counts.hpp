// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane {

// The kinds of hit line that counts tell apart, 0 to 7: signs only,
// factorials only, one pair, one pair with factorials, two pairs, ...
inline constexpr int kCountedKinds = 8;
constexpr int CountedKindOf(int pairs, bool factorialBox) {
  return 2 * pairs + (factorialBox ? 1 : 0);
}

// The hits of one pass counted by whole value and kind of line, for a run
// that wants counts and not lines: counted on the thread that decided them,
// so that applying a pass only adds its counts.
class PassCounts {
 public:
  struct Entry {
    std::int64_t value;
    std::uint32_t count;
    std::uint8_t kind;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // Hits of one value, counted by it.
  void Add(int kind, std::int64_t value, std::uint32_t count = 1) {
    hits_[static_cast<std::size_t>(kind)] += count;
    if (!entries_.empty() && entries_.back().value == value && entries_.back().kind == kind) {
      entries_.back().count += count;
      return;
    }
    entries_.push_back({value, count, static_cast<std::uint8_t>(kind)});
  }
  // Hits left out of the counts by value (a pair of their brackets changes
  // nothing): they still raise the hit counters.
  void LeaveOut(int kind, std::int64_t hits) {
    hits_[static_cast<std::size_t>(kind)] += hits;
    leftOut_[static_cast<std::size_t>(kind / 2)] += hits;
  }

  // The hits counted by value; a value and kind may come in more entries.
  const std::vector<Entry>& entries() const { return entries_; }
  // Every hit by kind, those left out included: what the hit counters count.
  const std::array<std::int64_t, kCountedKinds>& hits() const { return hits_; }
  // The hits left out, by their number of pairs.
  const std::array<std::int64_t, 4>& leftOut() const { return leftOut_; }
  bool empty() const { return entries_.empty() && leftOut_ == std::array<std::int64_t, 4>{}; }

  friend bool operator==(const PassCounts&, const PassCounts&) = default;

  // Nothing counted; the storage stays for the next pass.
  void clear() {
    entries_.clear();
    hits_ = {};
    leftOut_ = {};
  }

 private:
  std::vector<Entry> entries_;
  std::array<std::int64_t, kCountedKinds> hits_{};
  std::array<std::int64_t, 4> leftOut_{};
};

}  // namespace morvane
