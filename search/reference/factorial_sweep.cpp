// SPDX-License-Identifier: MIT
#include "search/reference/factorial_sweep.hpp"
#include "search/factorials.hpp"

#include <algorithm>
#include <cstdint>

namespace morvane {

void SweepFactorials(PassState& pass, const HitLineKind& kind) {
  const int length = pass.length;
  // The marked text starts as the text the sweep found; each mask rewrites
  // only its slots, and the expansion writes the candidate into the working text.
  std::copy_n(pass.working.begin(), length, pass.marked.begin());
  const FactorialSlots slots = FindFactorialSlots(pass.marked.data(), length);
  for (std::uint32_t mask = 0; mask < pass.run.factorialMaskCount; ++mask) {
    ApplyFactorialMask(pass.marked.data(), slots, mask, pass.run.factorialSlotCount);
    ExpandMarkedSlots(pass.marked.data(), static_cast<std::uint8_t>(length), slots, pass.working);
    CheckCandidate(pass, kind);
  }
}

}  // namespace morvane
