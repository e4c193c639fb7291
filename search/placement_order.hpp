// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <vector>

namespace morvane {

// Numbers first..last of a row (0 is the row's largest number) in one pair
// of brackets.
struct NumberGroup {
  int first = 0;
  int last = 0;

  friend bool operator==(const NumberGroup&, const NumberGroup&) = default;
};

// The groups of one bracket placement, from the left.
struct Placement {
  int count = 0;
  std::array<NumberGroup, 3> groups{};

  friend bool operator==(const Placement&, const Placement&) = default;
};

// Every placement of `pairs` pairs on a row of `numberCount` numbers, in the
// order the bracket placers find them: pairs never nest, each encloses two
// numbers or more, and the placements ascend lexicographically by their
// groups' first and last numbers. Rows of 1 to 10 numbers, 1 to 3 pairs.
const std::vector<Placement>& PlacementsOf(int numberCount, int pairs);

}  // namespace morvane
