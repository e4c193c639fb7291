// SPDX-License-Identifier: MIT
#include "views/value_tally.hpp"

#include "search/parallel/ordered_workers.hpp"
#include "views/decimal_number.hpp"

#include <string>

namespace morvane {
namespace {

// The columns after the value, in the order of LineKind::Index.
constexpr std::string_view kHeader =
    "value\tsigns only\tfactorials only\tone pair\tone pair with factorials\ttwo pairs\t"
    "two pairs with factorials\tthree pairs\tthree pairs with factorials\ttotal\n";

constexpr std::size_t kPieceSize = 1 << 16;
// A wide window's rows are written in parts of about this many values with
// hits, on threads of their own.
constexpr std::size_t kRowsPerPart = 1 << 14;
// Windows of up to this many values are counted in place: a few MiB at most.
constexpr std::uint64_t kMostValuesInPlace = 1 << 16;

}  // namespace

ValueTally::ValueTally(ValueRange window, std::size_t memoryBound, unsigned threads)
    : window_(window), threads_(std::max(threads, 1u)) {
  if (!window_.empty() && Offset(window_.high) < kMostValuesInPlace)
    dense_.resize(Offset(window_.high) + 1);
  else
    sparse_.emplace(memoryBound, threads_);
}

void ValueTally::AppendRow(std::uint64_t offset, const std::int64_t* counts,
                           std::string& text) const {
  AppendDecimal(static_cast<std::int64_t>(static_cast<std::uint64_t>(window_.low) + offset), text);
  std::int64_t total = 0;
  for (int kind = 0; kind < kLineKindCount; ++kind) {
    text += '\t';
    AppendDecimal(counts[kind], text);
    total += counts[kind];
  }
  text += '\t';
  AppendDecimal(total, text);
  text += '\n';
}

void ValueTally::Write(const std::function<void(std::string_view)>& put) {
  if (!dense_.empty()) {
    std::string piece(kHeader);
    for (std::uint64_t offset = 0; offset < dense_.size(); ++offset) {
      AppendRow(offset, dense_[offset].data(), piece);
      if (piece.size() < kPieceSize) continue;
      put(piece);
      piece.clear();
    }
    if (!piece.empty()) put(piece);
    return;
  }
  put(kHeader);
  if (window_.empty()) return;
  // A window of up to a million values lists the values without hits too.
  const std::uint64_t lastOffset = Offset(window_.high);
  const bool everyValue = lastOffset < kMostValuesListed;
  // The rows written in parts side by side, put in order.
  struct Part {
    std::uint64_t first;
    std::uint64_t last;
    std::string text;
  };
  OrderedWorkers<Part, bool> writers(threads_, 2 * threads_, [&](Part& part) {
    constexpr Counts kNone{};
    std::uint64_t next = part.first;
    sparse_->ReadPart(part.first, part.last, [&](std::uint64_t offset, const std::int64_t* counts) {
      for (; everyValue && next < offset; ++next) AppendRow(next, kNone.data(), part.text);
      AppendRow(offset, counts, part.text);
      next = offset + 1;
    });
    if (everyValue)
      for (; next <= part.last; ++next) AppendRow(next, kNone.data(), part.text);
    return true;
  });
  const auto written = [&put](bool&, Part& part) { put(part.text); };
  sparse_->Finish();
  std::uint64_t first = 0;
  for (const std::uint64_t start : sparse_->PartStarts(kRowsPerPart)) {
    writers.Give(Part{first, start - 1, {}}, written);
    first = start;
  }
  writers.Give(Part{first, lastOffset, {}}, written);
  writers.Drain(written);
}

}  // namespace morvane
