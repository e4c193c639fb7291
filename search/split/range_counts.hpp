// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_outcome.hpp"
#include "search/run_settings.hpp"
#include "search/split/hit_key.hpp"

#include <cstdint>
#include <span>

namespace morvane {

// Counts hits, sorted by their order, by value and kind into the passes of
// their sign codes (passes[i] is the pass of sign code firstSignCode + i),
// for a run that wants counts and not lines; a hit with a pair that changes
// nothing is counted apart when the run says so.
void CountRangeHits(const RunSettings& run, const HitKeyLayout& layout, std::uint32_t firstSignCode,
                    std::span<const HitKey> sorted, std::span<PassOutcome> passes);

}  // namespace morvane
