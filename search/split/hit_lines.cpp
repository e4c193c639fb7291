// SPDX-License-Identifier: MIT
#include "search/split/hit_lines.hpp"

#include "search/compiled_pass.hpp"

#include <optional>
#include <stdexcept>

namespace morvane {

void WriteHitLines(const RunSettings& run, const HitKeyLayout& layout, std::uint32_t firstSignCode,
                   const std::vector<HitKey>& sorted, std::vector<PassOutcome>& passes) {
  for (const HitKey& hit : sorted) {
    const std::uint32_t signCode = layout.SignCodeOf(hit.order);
    // The compiled pass writes the line of the one candidate, deciding it
    // again: a hit it does not confirm is a fault of the split engine.
    std::optional<HitLine> line =
        CompiledCandidate(run, signCode, layout.PlacementOf(hit.order), layout.MaskOf(hit.order));
    if (!line) throw std::logic_error("split engine: a hit the compiled pass rejects");
    passes.at(signCode - firstSignCode).hits.push_back(std::move(*line));
  }
}

}  // namespace morvane
