// SPDX-License-Identifier: MIT
#pragma once

#include "cli/arrangement_reader.hpp"

namespace morvane {

// Whether a pair of brackets of the arrangement changes nothing by the rules
// of precedence alone, so that the hit is the same arithmetic as one with
// fewer pairs. A pair is superfluous when
// - it holds only * and / and does not follow a /, or
// - it holds a + or -, follows nothing or a +, and is followed by nothing,
//   a + or a -.
bool HasSuperfluousPair(const Arrangement& arrangement);

}  // namespace morvane
