// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_outcome.hpp"
#include "search/run_settings.hpp"

#include <cstdint>

namespace morvane {

// Whether this build has the text path, the reference that
// Evaluator::Parser runs (the build option MORVANE_BUILD_REFERENCE).
inline constexpr bool kTextPassBuilt = MORVANE_WITH_REFERENCE != 0;

// Builds and checks every candidate of one sign combination: plain, factorial
// only, or the bracket sections the run's options ask for. Touches nothing
// but its own state, so passes may run side by side. The run's evaluator
// picks the path: the compiled pass (for the split evaluator too, which works
// on ranges of sign codes, not on one), or the text pass. The one place the
// engine reaches the text pass; throws std::invalid_argument for the parser
// in a build without it.
PassOutcome VariantPass(const RunSettings& run, std::uint32_t signCode);
// The same, into an outcome whose storage it reuses.
void VariantPass(const RunSettings& run, std::uint32_t signCode, PassOutcome& outcome);

}  // namespace morvane
