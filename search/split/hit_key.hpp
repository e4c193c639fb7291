// SPDX-License-Identifier: MIT
#pragma once

#include "search/placement_order.hpp"
#include "search/split/mapped_blocks.hpp"

#include <cstdint>
#include <vector>

namespace morvane {

// A hit of the split engine: one 64-bit key ordered as the result list
// orders lines (sign code, then section, then placement, then factorial
// mask), and the hit's whole value.
struct HitKey {
  std::uint64_t order = 0;
  std::int64_t value = 0;

  friend bool operator<(const HitKey& a, const HitKey& b) { return a.order < b.order; }
};

// A range's keys: many megabytes of them at times.
using HitKeys = std::vector<HitKey, MappedBlockAllocator<HitKey>>;

// Sorts keys by their order, those of equal order in the order they came:
// by the bytes in which the orders differ, least significant first, which
// costs a range's keys (whose leading signs agree) a few passes.
void SortHitKeys(HitKeys& keys);

// Where each part of the order stands in a key, for a row of numberCount
// numbers with maskBits factorial marks. A part of an arrangement sets the
// bits of its own gaps and numbers, so that the keys of parts combine by OR.
//
// The placement takes one bit per number, the row's first number highest:
// set when the number neither opens nor closes a group. Within a section,
// these bits ascend as the placements' groups ascend lexicographically: up
// to where two placements first differ both are equally inside or outside a
// group, and there the one whose group opens (or closes) first has the 0.
class HitKeyLayout {
 public:
  HitKeyLayout(int numberCount, int maskBits)
      : numbers_(numberCount),
        maskBits_(maskBits),
        placementShift_(maskBits),
        sectionShift_(maskBits + numberCount),
        signShift_(maskBits + numberCount + 2) {}

  int numbers() const { return numbers_; }
  int gaps() const { return numbers_ - 1; }
  int maskBits() const { return maskBits_; }

  // The sign digit (0 "+", 1 "-", 2 "*", 3 "/") of the gap after number `gap`.
  std::uint64_t Sign(int gap, unsigned digit) const {
    return std::uint64_t{digit} << (signShift_ + 2 * (gaps() - 1 - gap));
  }
  std::uint64_t SignCode(std::uint32_t signCode) const {
    return std::uint64_t{signCode} << signShift_;
  }
  std::uint64_t Section(int pairs) const {
    return static_cast<std::uint64_t>(pairs) << sectionShift_;
  }
  // Number k stands outside every group's ends.
  std::uint64_t Unbracketed(int number) const {
    return std::uint64_t{1} << (placementShift_ + numbers_ - 1 - number);
  }
  // Number k carries a factorial mark (it must have a slot: k < maskBits).
  std::uint64_t Marked(int number) const { return std::uint64_t{1} << (maskBits_ - 1 - number); }

  std::uint64_t Order(std::uint32_t signCode, const Placement& placement, std::uint32_t mask) const;

  std::uint32_t SignCodeOf(std::uint64_t order) const {
    return static_cast<std::uint32_t>(order >> signShift_);
  }
  int PairsOf(std::uint64_t order) const { return static_cast<int>((order >> sectionShift_) & 3); }
  Placement PlacementOf(std::uint64_t order) const;
  // Whether a pair of the key's placement changes nothing, by its signs.
  bool HasSuperfluousPair(std::uint64_t order) const;
  std::uint32_t MaskOf(std::uint64_t order) const {
    return static_cast<std::uint32_t>(order & ((std::uint64_t{1} << maskBits_) - 1));
  }

 private:
  int numbers_;
  int maskBits_;
  int placementShift_;
  int sectionShift_;
  int signShift_;
};

}  // namespace morvane
