// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_outcome.hpp"
#include "search/placement_order.hpp"
#include "search/run_settings.hpp"

#include <cstdint>
#include <optional>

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

}  // namespace morvane
