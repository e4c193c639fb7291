#pragma once

#include "search/pass_state.hpp"

namespace morvane {

// The longest text whose 8-bit positions every placement loop can step past.
inline constexpr int kLongestPlacementText = 254;

// Each section tries every placement of its pairs on the pass's text, in
// ascending order of the bracket positions, and checks every accepted one
// (through the factorial sweep when factorials are on). Throws
// std::length_error for a text longer than kLongestPlacementText.
void OnePairSection(PassState& pass);
void TwoPairSection(PassState& pass);
void ThreePairSection(PassState& pass);

}  // namespace morvane
