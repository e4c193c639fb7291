// SPDX-License-Identifier: MIT
#pragma once

#include "cli/arrangement_reader.hpp"
#include "search/run_settings.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morvane {

// Windows of up to this many whole values list every one of them, so that
// the values no arrangement makes show as rows of zeros.
inline constexpr std::uint64_t kMostValuesListed = 1'000'000;

// Hits counted per whole value of the run's window and kind of line, for
// --tally.
class ValueTally {
 public:
  explicit ValueTally(ValueRange window);

  // Hits of that kind and value; the value lies in the window. Runs add
  // millions, so a small window counts in place, without hashing.
  void Add(LineKind kind, std::int64_t value, std::int64_t hits = 1) {
    Counts& counts = dense_.empty() ? sparse_[value] : dense_[Offset(value)];
    counts[static_cast<std::size_t>(kind.Index())] += hits;
  }

  // The table, tab-separated: a header line, then one line per value in
  // ascending order (every value of a narrow window, the values with hits of
  // a wide one), each with its counts by kind and their total. Handed to put
  // in pieces.
  void Write(const std::function<void(std::string_view)>& put) const;

 private:
  using Counts = std::array<std::int64_t, kLineKindCount>;

  // Counted in unsigned arithmetic: the window may span the whole 64-bit range.
  std::uint64_t Offset(std::int64_t value) const {
    return static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(window_.low);
  }

  ValueRange window_;
  std::vector<Counts> dense_;                        // by offset in a small window
  std::unordered_map<std::int64_t, Counts> sparse_;  // by value in a large one
};

}  // namespace morvane
