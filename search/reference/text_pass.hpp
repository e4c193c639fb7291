// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_outcome.hpp"
#include "search/run_settings.hpp"

#include <cstdint>

namespace morvane {

// Sees every candidate text just before it is evaluated (for tools that
// need the texts themselves, such as benchmarks).
class CandidateObserver {
 public:
  virtual ~CandidateObserver() = default;
  virtual void Observe(const char* text) = 0;
};

// The pass as text: every candidate written out by the placers and the
// factorial sweep, evaluated by the expression parser and confirmed in exact
// arithmetic. The reference the compiled pass is checked against.
PassOutcome TextPass(const RunSettings& run, std::uint32_t signCode,
                     CandidateObserver* observer = nullptr);

}  // namespace morvane
