/*
 * Runs one check row through every factorial mask: each round starts from the saved text, applies
 * the mask, expands the factorials and hands the pass to the candidate check.
 */
#include "search/factorial_sweep.hpp"

#include <algorithm>
#include <cstdint>

#include "search/factorials.hpp"

namespace morvane {

void SweepFactorials(PassState& pass, const CheckRow& row) {
  const int length = pass.length;
  std::copy_n(pass.working.begin(), length, pass.saved.begin());
  for (std::uint32_t mask = 0; mask < pass.run.factorialMaskCount; ++mask) {
    // The round before changed the working text.
    std::copy_n(pass.saved.begin(), length, pass.working.begin());
    ApplyFactorialMask(pass.working.data(), length, mask, pass.run.factorialSlotCount);
    // Copied before the expansion, so marked still holds the text as the mask left it.
    std::copy_n(pass.working.begin(), length, pass.marked.begin());
    ExpandFactorials(pass.working, static_cast<std::uint8_t>(length));
    CheckCandidate(pass, row);
  }
}

}  // namespace morvane
