// SPDX-License-Identifier: MIT
#pragma once

#include "search/placement_order.hpp"

#include <span>

namespace morvane {

// Whether a pair of brackets of the placement changes nothing by the rules
// of precedence alone, so that the arrangement is the same arithmetic as one
// with fewer pairs. signs[g] ('+', '-', '*' or '/') stands after number g. A
// pair is superfluous when
// - it holds only * and / and does not follow a /, or
// - it holds a + or -, follows nothing or a +, and is followed by nothing,
//   a + or a -.
// Decided from the signs and the placement alone, so a count of hits needs
// no line to judge them.
bool HasSuperfluousPair(const Placement& placement, std::span<const char> signs);

}  // namespace morvane
