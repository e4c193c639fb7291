// SPDX-License-Identifier: MIT
#include "views/value_tally.hpp"

#include "views/decimal_number.hpp"

#include <string>

namespace morvane {
namespace {

// The columns after the value, in the order of LineKind::Index.
constexpr std::string_view kHeader =
    "value\tsigns only\tfactorials only\tone pair\tone pair with factorials\ttwo pairs\t"
    "two pairs with factorials\tthree pairs\tthree pairs with factorials\ttotal\n";

constexpr std::size_t kPieceSize = 1 << 16;
// Windows of up to this many values are counted in place: a few MiB at most.
constexpr std::uint64_t kMostValuesInPlace = 1 << 16;

}  // namespace

ValueTally::ValueTally(ValueRange window, std::size_t memoryBound) : window_(window) {
  if (!window_.empty() && Offset(window_.high) < kMostValuesInPlace)
    dense_.resize(Offset(window_.high) + 1);
  else
    sparse_.emplace(memoryBound);
}

void ValueTally::Write(const std::function<void(std::string_view)>& put) {
  std::string piece(kHeader);
  const auto row = [&](std::uint64_t offset, const std::int64_t* counts) {
    AppendDecimal(static_cast<std::int64_t>(static_cast<std::uint64_t>(window_.low) + offset),
                  piece);
    std::int64_t total = 0;
    for (int kind = 0; kind < kLineKindCount; ++kind) {
      piece += '\t';
      AppendDecimal(counts[kind], piece);
      total += counts[kind];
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
    for (std::uint64_t offset = 0; offset < dense_.size(); ++offset)
      row(offset, dense_[offset].data());
  } else if (!window_.empty()) {
    // A window of up to a million values lists the values without hits too.
    const bool everyValue = Offset(window_.high) < kMostValuesListed;
    constexpr Counts kNone{};
    std::uint64_t next = 0;
    sparse_->Read([&](std::uint64_t offset, const std::int64_t* counts) {
      for (; everyValue && next < offset; ++next) row(next, kNone.data());
      row(offset, counts);
      next = offset + 1;
    });
    for (; everyValue && next <= Offset(window_.high); ++next) row(next, kNone.data());
  }
  if (!piece.empty()) put(piece);
}

}  // namespace morvane
