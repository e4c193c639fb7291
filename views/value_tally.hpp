// SPDX-License-Identifier: MIT
#pragma once

#include "search/run_settings.hpp"
#include "views/arrangement.hpp"
#include "views/spilling_counts.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// Windows of up to this many whole values list every one of them, so that
// the values no arrangement makes show as rows of zeros.
inline constexpr std::uint64_t kMostValuesListed = 1'000'000;

// What the tally may keep in memory however many values have hits; the
// rest waits in temporary files.
inline constexpr std::size_t kTallyMemory = std::size_t{48} << 20;

// Hits counted per whole value of the run's window and kind of line, for
// --tally.
class ValueTally {
 public:
  // memoryBound: what a wide window's counts may take in memory; threads:
  // how many it may count and write them on.
  explicit ValueTally(ValueRange window, std::size_t memoryBound = kTallyMemory,
                      unsigned threads = 8);

  // `count` hits of that kind and value; the value lies in the window. Runs add
  // hundreds of millions: a small window counts in place, a wide one keeps
  // them as sorted runs.
  void Add(LineKind kind, std::int64_t value, std::int64_t count = 1) {
    const auto index = static_cast<unsigned>(kind.Index());
    if (!dense_.empty())
      dense_[Offset(value)][index] += count;
    else
      sparse_->Add(Offset(value), index, count);
  }

  // The table, tab-separated: a header line, then one line per value in
  // ascending order (every value of a narrow window, the values with hits of
  // a wide one), each with its counts by kind and their total. Handed to put
  // in pieces.
  void Write(const std::function<void(std::string_view)>& put);

 private:
  using Counts = std::array<std::int64_t, kLineKindCount>;

  // One line of the table.
  void AppendRow(std::uint64_t offset, const std::int64_t* counts, std::string& text) const;
  // Counted in unsigned arithmetic: the window may span the whole 64-bit range.
  std::uint64_t Offset(std::int64_t value) const {
    return static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(window_.low);
  }

  ValueRange window_;
  unsigned threads_;
  std::vector<Counts> dense_;             // by offset in a small window
  std::optional<SpillingCounts> sparse_;  // by offset in a large one
};

}  // namespace morvane
