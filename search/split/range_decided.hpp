// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_outcome.hpp"
#include "search/run_settings.hpp"
#include "search/split/hit_key.hpp"

#include <cstdint>
#include <span>

namespace morvane {

// Hands hits, sorted by their order, as decided hits into the passes of
// their sign codes (passes[i] is the pass of sign code firstSignCode + i),
// for a run whose window writes each hit its own way.
void DecideRangeHits(const RunSettings& run, const HitKeyLayout& layout,
                     std::uint32_t firstSignCode, std::span<const HitKey> sorted,
                     std::span<PassOutcome> passes);

}  // namespace morvane
