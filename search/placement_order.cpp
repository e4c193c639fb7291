// SPDX-License-Identifier: MIT
#include "search/placement_order.hpp"

#include <array>
#include <stdexcept>

namespace morvane {
namespace {

constexpr int kFewestNumbers = 1;
constexpr int kMostNumbers = 10;
constexpr int kMostPairs = 3;

// Groups from `from` on, for the pairs still to place.
void Extend(int numberCount, int pairs, int from, Placement& placement,
            std::vector<Placement>& placements) {
  // A full placement is stored as a copy, since the caller goes on changing the same object.
  if (placement.count == pairs) {
    placements.push_back(placement);
    return;
  }
  for (int first = from; first < numberCount; ++first) {
    // Starting at first + 1 keeps two numbers or more in each pair: three numbers and one pair
    // give 0-1, 0-2, 1-2.
    for (int last = first + 1; last < numberCount; ++last) {
      placement.groups[placement.count++] = {first, last};
      // The next group starts after this one ends, so groups never overlap. Four numbers and two
      // pairs leave only 0-1 with 2-3; three numbers leave none, and the list is empty.
      Extend(numberCount, pairs, last + 1, placement, placements);
      --placement.count;
    }
  }
}

using Table = std::array<std::array<std::vector<Placement>, kMostPairs + 1>, kMostNumbers + 1>;

}  // namespace

const std::vector<Placement>& PlacementsOf(int numberCount, int pairs) {
  if (numberCount < kFewestNumbers || numberCount > kMostNumbers || pairs < 1 ||
      pairs > kMostPairs) {
    throw std::out_of_range("no such placement list");
  }
  // All lists are built on the first call and never change, so returned references stay valid.
  // Index 0 is left empty in both dimensions, so the arguments index directly.
  static const Table kTable = [] {
    Table table;
    for (int n = kFewestNumbers; n <= kMostNumbers; ++n) {
      for (int p = 1; p <= kMostPairs; ++p) {
        Placement placement;
        Extend(n, p, 0, placement, table[n][p]);
      }
    }
    return table;
  }();
  return kTable[numberCount][pairs];
}

}  // namespace morvane
