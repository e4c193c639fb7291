// SPDX-License-Identifier: MIT
#include "search/split/hit_key.hpp"

#include "search/essential_brackets.hpp"
#include "search/split/sort_by_bytes.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <span>

namespace morvane {

void SortHitKeys(HitKeys& keys) {
  if (keys.size() < kFewestSortedByBytes) {
    std::stable_sort(keys.begin(), keys.end());
    return;
  }
  // The second buffer in a block of a size that freed keys leave too (a
  // power of two), so that it is seldom freshly mapped; the C library's
  // heaps would keep one in every thread.
  MappedBlockAllocator<HitKey> blocks;
  const std::size_t room = std::bit_ceil(keys.size());
  HitKey* const other = blocks.allocate(room);
  const HitKey* const sorted =
      SortByBytes(keys.data(), other, keys.size(), [](const HitKey& key) { return key.order; });
  if (sorted != keys.data()) std::copy(sorted, sorted + keys.size(), keys.begin());
  blocks.deallocate(other, room);
}

// Packs an arrangement into one sortable key and reads its groups back: Order sets a bit for every
// number that ends no group, and PlacementOf takes the clear bits in row order as alternating
// opening and closing ends.
std::uint64_t HitKeyLayout::Order(std::uint32_t signCode, const Placement& placement,
                                  std::uint32_t mask) const {
  std::uint64_t order = SignCode(signCode) | Section(placement.count) | mask;
  std::uint32_t ends = 0;  // numbers that open or close a group
  for (int g = 0; g < placement.count; ++g) {
    ends |= 1u << placement.groups[g].first;
    ends |= 1u << placement.groups[g].last;
  }
  for (int k = 0; k < numbers_; ++k) {
    if ((ends >> k & 1) == 0) order |= Unbracketed(k);
  }
  return order;
}

Placement HitKeyLayout::PlacementOf(std::uint64_t order) const {
  Placement placement;
  bool open = false;
  for (int k = 0; k < numbers_; ++k) {
    // With four numbers and one group from 1 to 2, only 0 and 3 have their bits set, so 1 opens
    // the group and 2 closes it.
    if ((order & Unbracketed(k)) != 0) continue;
    if (!open) {
      placement.groups[placement.count].first = k;
    } else {
      placement.groups[placement.count++].last = k;
    }
    open = !open;
  }
  return placement;
}

bool HitKeyLayout::HasSuperfluousPair(std::uint64_t order) const {
  const std::uint32_t signCode = SignCodeOf(order);
  const auto gaps = static_cast<std::size_t>(this->gaps());
  std::array<char, 16> signs{};
  for (std::size_t g = 0; g < gaps; ++g) signs[g] = "+-*/"[signCode >> (2 * (gaps - 1 - g)) & 3];
  return morvane::HasSuperfluousPair(PlacementOf(order), std::span(signs).first(gaps));
}

}  // namespace morvane
