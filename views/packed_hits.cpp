// SPDX-License-Identifier: MIT
#include "views/packed_hits.hpp"

#include "search/exact_value.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace morvane {
namespace {

// Record fields, from the lowest bit: 4^9 sign codes of the row 10..1, marks
// on its numbers 10 to 3, the factorial box, one bit per number, the value.
constexpr int kSignBits = 18;
constexpr int kMaskBits = 8;
constexpr int kPlacementBits = kMaxRowNumbers;
// Each shift is the sum of the widths below it, so changing one width moves the fields above it,
// and blocks packed before no longer read back.
constexpr int kMaskShift = kSignBits;
constexpr int kBoxShift = kMaskShift + kMaskBits;
constexpr int kPlacementShift = kBoxShift + 1;
constexpr int kValueShift = kPlacementShift + kPlacementBits;
// The distance that says: the value follows the records.
constexpr std::uint64_t kFarValue = (std::uint64_t{1} << (64 - kValueShift)) - 1;

// The mask cuts off the fields above. The value field is the topmost, so UnpackHits reads it with
// a plain shift.
constexpr std::uint64_t Field(std::uint64_t record, int shift, int bits) {
  return (record >> shift) & ((std::uint64_t{1} << bits) - 1);
}

// The distance from the year, zigzagged so that a small one either side is a
// small number; wrapping arithmetic makes it exact for every value.
std::uint64_t DistanceOf(std::int64_t value, std::int64_t year) {
  // For year 2000, value 2003 gives d = 3 and distance 6; value 1998 gives d = -2 and distance 3.
  // Even distances lie at or above the year, odd ones below.
  const std::uint64_t d = static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(year);
  return (d << 1) ^ (0 - (d >> 63));
}

// Undoes DistanceOf: the low bit tells the side. Distance 3 halves to 1, all bits flipped make it
// -2, and year 2000 gives 1998 again.
std::int64_t ValueAt(std::uint64_t distance, std::int64_t year) {
  const std::uint64_t d = (distance >> 1) ^ (0 - (distance & 1));
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(year) + d);
}

// Words are stored in the machine's own byte order, so a block reads back only where that order is
// the same.
void Put(std::uint64_t word, std::vector<std::byte>& out) {
  const std::size_t at = out.size();
  out.resize(at + sizeof word);
  std::memcpy(out.data() + at, &word, sizeof word);
}

// The index counts words, not bytes, and the caller must have checked that it lies within the
// block. The copy works at any alignment.
std::uint64_t Get(std::span<const std::byte> block, std::size_t index) {
  std::uint64_t word;
  std::memcpy(&word, block.data() + index * sizeof word, sizeof word);
  return word;
}

std::uint64_t RecordOf(const DecidedHit& hit, std::uint64_t distance) {
  std::uint64_t positions = 0;
  int previous = -1;
  for (int i = 0; i < hit.pairs(); ++i) {
    const int first = hit.first[static_cast<std::size_t>(i)];
    const int last = hit.last[static_cast<std::size_t>(i)];
    // Only the end positions are stored, and unpacking joins them two by two from the lowest.
    // Pairs 0 to 1 and 3 to 5 set bits 0, 1, 3 and 5; nested pairs 0 to 5 and 1 to 3 would set the
    // same bits and come back wrong.
    if (first <= previous || last <= first || last >= kMaxRowNumbers)
      throw std::logic_error("a placement whose pairs nest, touch or pass the row");
    positions |= std::uint64_t{1} << first | std::uint64_t{1} << last;
    previous = last;
  }
  // Bits beyond a field's width would spill into the next field and change it unnoticed.
  if (hit.signCode >> kSignBits != 0 || hit.mask >> kMaskBits != 0)
    throw std::logic_error("a hit of a row longer than 10..1");
  return hit.signCode | std::uint64_t{hit.mask} << kMaskShift |
         std::uint64_t{hit.factorialBox()} << kBoxShift | positions << kPlacementShift |
         std::min(distance, kFarValue) << kValueShift;
}

}  // namespace

// The block is the number of hits, one record for each, then the full values of the far hits in
// the order of their records.
void PackHits(std::span<const DecidedHit> hits, std::int64_t year, std::vector<std::byte>& out) {
  out.clear();
  Put(hits.size(), out);
  for (const DecidedHit& hit : hits) Put(RecordOf(hit, DistanceOf(hit.value, year)), out);
  for (const DecidedHit& hit : hits) {
    // A distance of exactly kFarValue counts as far too, because its record cannot be told from
    // the marker.
    if (DistanceOf(hit.value, year) >= kFarValue) Put(static_cast<std::uint64_t>(hit.value), out);
  }
}

// Walks the records and the far values side by side, and needs the year the block was packed with.
// When it throws, `out` may already hold some of the hits.
void UnpackHits(std::span<const std::byte> block, std::int64_t year, std::vector<DecidedHit>& out) {
  out.clear();
  const std::size_t words = block.size() / sizeof(std::uint64_t);
  if (words == 0 || block.size() % sizeof(std::uint64_t) != 0)
    throw PackedHitsRefused("packed hits of no whole words");
  const std::uint64_t count = Get(block, 0);
  // There is at least one word here, so the subtraction cannot wrap. The check also keeps the
  // reserve below within what the block can hold.
  if (count > words - 1) throw PackedHitsRefused("packed hits cut short");
  out.reserve(count);
  std::size_t far = 1 + count;
  for (std::size_t i = 1; i <= count; ++i) {
    const std::uint64_t record = Get(block, i);
    const std::uint64_t distance = record >> kValueShift;
    std::int64_t value;
    if (distance != kFarValue) {
      value = ValueAt(distance, year);
    } else if (far < words) {
      value = static_cast<std::int64_t>(Get(block, far++));
    } else {
      throw PackedHitsRefused("packed hits without the values that follow them");
    }
    Placement placement;
    std::uint64_t positions = Field(record, kPlacementShift, kPlacementBits);
    // With an even number of bits, the loop can take two each turn and not run out between a first
    // and its last.
    if (std::popcount(positions) % 2 != 0) throw PackedHitsRefused("a pair not closed");
    for (; positions != 0; ++placement.count) {
      if (placement.count == 3) throw PackedHitsRefused("more than three pairs");
      const int first = std::countr_zero(positions);
      // Clearing the lowest set bit makes the next one, this pair's last, the lowest.
      positions &= positions - 1;
      placement.groups[static_cast<std::size_t>(placement.count)] = {first,
                                                                     std::countr_zero(positions)};
      positions &= positions - 1;
    }
    out.push_back(DecidedHit::Of(
        static_cast<std::uint32_t>(Field(record, 0, kSignBits)),
        placement.count == 0 ? nullptr : &placement, Field(record, kBoxShift, 1) != 0,
        static_cast<std::uint32_t>(Field(record, kMaskShift, kMaskBits)), value));
  }
  // Each far record took one word, so any word left over means that the count or a record does not
  // fit the block.
  if (far != words) throw PackedHitsRefused("packed hits with more than their values");
}

}  // namespace morvane
