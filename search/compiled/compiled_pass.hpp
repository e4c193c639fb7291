// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_outcome.hpp"
#include "search/placement_order.hpp"
#include "search/run_settings.hpp"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

namespace morvane {

// The builds of the compiled pass: one for any x86-64 (or any other)
// processor, one for x86-64-v3 processors (fused multiply-add, AVX2).
enum class PassKernel { Portable, X86_64_V3 };

// Whether this processor runs the build.
bool KernelRuns(PassKernel kernel);

// The fastest build this processor runs.
PassKernel FastestKernel();

// The pass over one sign code, decided from the candidates' structure: the
// same outcome as the text pass, hits, order and counters included.
PassOutcome CompiledPass(const RunSettings& run, std::uint32_t signCode,
                         PassKernel kernel = FastestKernel());
// The same, into an outcome whose storage it reuses.
void CompiledPass(const RunSettings& run, std::uint32_t signCode, PassOutcome& outcome,
                  PassKernel kernel = FastestKernel());

// One candidate of that pass, decided the same way: its result line if it is
// a hit. A placement without groups is the candidate without brackets.
std::optional<HitLine> CompiledCandidate(const RunSettings& run, std::uint32_t signCode,
                                         const Placement& placement, std::uint32_t mask,
                                         PassKernel kernel = FastestKernel());

// Placements a pass visits, by section: section 0 is the arrangement
// without brackets (bit 0), section p the p-pair placements in the order of
// PlacementsOf.
struct PlacementChoice {
  static constexpr std::size_t kMostPerSection = 210;  // three pairs on the row 10..1
  std::array<std::bitset<kMostPerSection>, 4> sections{};
};

// A hit without its line: its section, its placement's index there, its
// factorial mask and its value.
struct CompiledHit {
  std::uint8_t pairs = 0;
  std::uint16_t placement = 0;
  std::uint32_t mask = 0;
  std::int64_t value = 0;

  friend bool operator==(const CompiledHit&, const CompiledHit&) = default;
};

// The hits of that pass among the chosen placements only, appended in the
// pass's order. Decided as CompiledPass decides them.
void CompiledHits(const RunSettings& run, std::uint32_t signCode, const PlacementChoice& chosen,
                  std::vector<CompiledHit>& found, PassKernel kernel = FastestKernel());

}  // namespace morvane
