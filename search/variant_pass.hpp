// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_outcome.hpp"
#include "search/reference/text_pass.hpp"
#include "search/run_settings.hpp"

#include <cstdint>

namespace morvane {

// The j-th sign slot '$' from the left takes base-4 digit (slotCount - 1 - j)
// of signCode: 0 "+", 1 "-", 2 "*", 3 "/".
void SubstituteSigns(char* text, int length, std::uint32_t signCode, std::uint8_t slotCount);

// Builds and checks every candidate of one sign combination: plain, factorial
// only, or the bracket sections the run's options ask for. Touches nothing
// but its own state, so passes may run side by side. With the compiled
// evaluator the candidates are decided from their structure; an observer,
// which needs every text, takes the parser's path.
PassOutcome VariantPass(const RunSettings& run, std::uint32_t signCode,
                        CandidateObserver* observer = nullptr);

}  // namespace morvane
