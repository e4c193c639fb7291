// SPDX-License-Identifier: MIT
#include "cli/value_tally.hpp"

#include "cli/decimal_number.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace morvane {
namespace {

// The columns after the value, in the order of LineKind::Index.
constexpr std::string_view kHeader =
    "value\tsigns only\tfactorials only\tone pair\tone pair with factorials\ttwo pairs\t"
    "two pairs with factorials\tthree pairs\tthree pairs with factorials\ttotal\n";

// Checked only after a whole row, so a piece can run past this size by part of a row.
constexpr std::size_t kPieceSize = 1 << 16;
// Windows of up to this many values are counted in place: a few MiB at most.
constexpr std::uint64_t kMostValuesInPlace = 1 << 16;

}  // namespace

// An offset counts from the window's low end: 2020 to 2030 gives 11 slots. An empty or wider
// window leaves dense_ empty, which sends Write to sparse_.
ValueTally::ValueTally(ValueRange window) : window_(window) {
  if (!window_.empty() && Offset(window_.high) < kMostValuesInPlace)
    dense_.resize(Offset(window_.high) + 1);
}

void ValueTally::Write(const std::function<void(std::string_view)>& put) const {
  std::string piece(kHeader);
  const auto row = [&](std::int64_t value, const Counts& counts) {
    AppendDecimal(value, piece);
    std::int64_t total = 0;
    for (const std::int64_t count : counts) {
      piece += '\t';
      AppendDecimal(count, piece);
      total += count;
    }
    piece += '\t';
    AppendDecimal(total, piece);
    piece += '\n';
    if (piece.size() >= kPieceSize) {
      put(piece);
      piece.clear();
    }
  };

  if (!dense_.empty()) {
    // The sum is taken unsigned, where wrapping is defined: low -5 and offset 7 give 2.
    for (std::uint64_t offset = 0; offset < dense_.size(); ++offset)
      row(static_cast<std::int64_t>(static_cast<std::uint64_t>(window_.low) + offset),
          dense_[offset]);
  } else if (!window_.empty() && Offset(window_.high) < kMostValuesListed) {
    constexpr Counts kNone{};
    // The end is tested after the row, because stepping past a high of the largest int64 would
    // overflow.
    for (std::int64_t value = window_.low;; ++value) {
      const auto found = sparse_.find(value);
      row(value, found == sparse_.end() ? kNone : found->second);
      if (value == window_.high) break;
    }
  } else {
    // Here only values that were counted get a row, without the zero rows of the other branches,
    // and sorting keeps the rows rising by value.
    std::vector<std::int64_t> values;
    values.reserve(sparse_.size());
    for (const auto& [value, counts] : sparse_) values.push_back(value);
    std::sort(values.begin(), values.end());
    for (const std::int64_t value : values) row(value, sparse_.at(value));
  }
  // Puts the remainder, which is the header alone when there were no rows.
  if (!piece.empty()) put(piece);
}

}  // namespace morvane
