// SPDX-License-Identifier: MIT
#include "search/variant_pass.hpp"

#include "search/compiled/compiled_pass.hpp"
#if MORVANE_WITH_REFERENCE
#include "search/reference/text_pass.hpp"
#endif

#include <stdexcept>

namespace morvane {

// Routes one sign code to the compiled pass for every evaluator but the parser, whose text pass
// runs only in builds that have it; this overload fills a fresh outcome through the other and
// returns it.
PassOutcome VariantPass(const RunSettings& run, std::uint32_t signCode) {
  PassOutcome outcome;
  VariantPass(run, signCode, outcome);
  return outcome;
}

void VariantPass(const RunSettings& run, std::uint32_t signCode, PassOutcome& outcome) {
  if (run.evaluator != Evaluator::Parser) {
    CompiledPass(run, signCode, outcome);
    return;
  }
#if MORVANE_WITH_REFERENCE
  outcome = TextPass(run, signCode);
#else
  throw std::invalid_argument("this build has no text evaluator");
#endif
}

}  // namespace morvane
