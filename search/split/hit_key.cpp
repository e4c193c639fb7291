// SPDX-License-Identifier: MIT
#include "search/split/hit_key.hpp"

namespace morvane {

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

}  // namespace morvane
