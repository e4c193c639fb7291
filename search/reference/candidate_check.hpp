// SPDX-License-Identifier: MIT
#pragma once

#include "search/hit_line_kind.hpp"
#include "search/pass_outcome.hpp"
#include "search/reference/pass_state.hpp"
#include "search/run_settings.hpp"

#include <cstdint>

namespace morvane {

// Whether the parser's double value is close enough to a whole number inside
// the range that exact arithmetic has to decide.
bool NearWholeNumberIn(double value, const ValueRange& range);

// Evaluates the pass's working text, counts it, and records a result line
// when its exact value is a whole number in the range its kind names.
void CheckCandidate(PassState& pass, const HitLineKind& kind);

}  // namespace morvane
