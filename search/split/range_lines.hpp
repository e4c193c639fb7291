// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_outcome.hpp"
#include "search/run_settings.hpp"
#include "search/split/hit_key.hpp"

#include <cstdint>
#include <span>

namespace morvane {

// Writes the result lines of hits, sorted by their order, into the passes of
// their sign codes: passes[i] is the pass of sign code firstSignCode + i.
// The one place where the split engine writes lines, through the writer the
// compiled pass uses.
void WriteRangeLines(const RunSettings& run, const HitKeyLayout& layout,
                     std::uint32_t firstSignCode, std::span<const HitKey> sorted,
                     std::span<PassOutcome> passes);

}  // namespace morvane
