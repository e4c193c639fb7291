// SPDX-License-Identifier: MIT
#pragma once

#include "views/arrangement.hpp"

namespace morvane {

// Whether a pair of brackets of the arrangement changes nothing by the rules
// of precedence alone (search/essential_brackets.hpp), for a hit's
// arrangement.
bool HasSuperfluousPair(const Arrangement& arrangement);

}  // namespace morvane
