// SPDX-License-Identifier: MIT
#pragma once

#include "search/reference/pass_state.hpp"

namespace morvane {

// Each section tries every placement of its pairs on the pass's text, in
// ascending order of the bracket positions, and checks every accepted one
// (through the factorial sweep when factorials are on).
void OnePairSection(PassState& pass);
void TwoPairSection(PassState& pass);
void ThreePairSection(PassState& pass);

}  // namespace morvane
