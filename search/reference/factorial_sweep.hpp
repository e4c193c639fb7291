// SPDX-License-Identifier: MIT
#pragma once

#include "search/reference/candidate_check.hpp"
#include "search/reference/pass_state.hpp"

namespace morvane {

// Checks the working text once for every factorial mask of the run, each with
// its marks expanded, reporting with the given kind.
void SweepFactorials(PassState& pass, const HitLineKind& kind);

}  // namespace morvane
