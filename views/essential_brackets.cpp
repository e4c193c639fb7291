// SPDX-License-Identifier: MIT
#include "views/essential_brackets.hpp"

#include "search/essential_brackets.hpp"

#include <algorithm>
#include <span>

namespace morvane {

// Rebuilds a placement from the bracket flags, left to right, and hands it to the search's check
// with the signs in use. One open bracket is remembered at a time, so pairs must not nest.
bool HasSuperfluousPair(const Arrangement& arrangement) {
  Placement placement;
  int first = -1;
  for (int i = 0; i < arrangement.count && placement.count < 3; ++i) {
    if (arrangement.numbers[i].opens) first = i;
    if (arrangement.numbers[i].closes) placement.groups[placement.count++] = {first, i};
  }
  // Without max, a count of 0 would become a huge unsigned length.
  return HasSuperfluousPair(
      placement, std::span(arrangement.signs)
                     .first(static_cast<std::size_t>(std::max(0, arrangement.count - 1))));
}

}  // namespace morvane
