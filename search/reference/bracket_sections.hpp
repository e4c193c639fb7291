// SPDX-License-Identifier: MIT
#pragma once

#include "search/reference/pass_state.hpp"

namespace morvane {

// The section of `Pairs` pairs of brackets (1 to 3): tries every placement of
// its pairs on the pass's text, in ascending order of the bracket positions,
// and checks every accepted one (through the factorial sweep when factorials
// are on).
template <int Pairs>
void PairSection(PassState& pass);

extern template void PairSection<1>(PassState& pass);
extern template void PairSection<2>(PassState& pass);
extern template void PairSection<3>(PassState& pass);

}  // namespace morvane
