// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_outcome.hpp"
#include "search/run_settings.hpp"

#include <cstdint>
#include <vector>

namespace morvane {

// Consecutive sign codes whose passes one task counts together.
inline constexpr std::uint32_t kSignCodesCountedTogether = 64;

// The passes of consecutive sign codes from `first`, for a run that wants
// counts: passes[i] holds what the pass of first + i counts but its hits,
// and the last one the hits of them all, summed by value and kind. A value
// shared by many of them then reaches the window once, not once a pass.
struct PassesCountedTogether {
  std::uint32_t first = 0;
  std::vector<PassOutcome> passes;
};

// Counts `count` passes from `first` together, on the calling thread.
void CountPassesTogether(const RunSettings& run, std::uint32_t first, std::uint32_t count,
                         PassesCountedTogether& together);

}  // namespace morvane
