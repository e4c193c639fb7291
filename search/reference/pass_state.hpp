// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_outcome.hpp"
#include "search/reference/expression_evaluator.hpp"
#include "search/reference/text_pass.hpp"
#include "search/run_settings.hpp"
#include "search/text_buffer.hpp"

#include <cstdint>
#include <stdexcept>

namespace morvane {

// Everything one pass works on; owned by the pass, so passes can run side by side.
struct PassState {
  explicit PassState(const RunSettings& settings) : run(settings), length(settings.templateLength) {
    if (length > static_cast<int>(kTextBufferSize)) throw std::length_error("template too long");
  }

  const RunSettings& run;
  std::uint32_t signCode = 0;
  std::uint32_t mask = 0;  // of the factorial marks on the candidate
  int length;              // of the template, counting its NUL
  TextBuffer working{};    // the candidate being built
  TextBuffer pristine{};   // signs in place, every bracket marker still a marker
  TextBuffer marked{};     // the current candidate with its factorial marks
  ExpressionEvaluator evaluator;
  PassOutcome outcome;
  CandidateObserver* observer = nullptr;
};

}  // namespace morvane
