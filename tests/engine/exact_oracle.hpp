// SPDX-License-Identifier: MIT
#pragma once

#include "search/search_window.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::engine_test {

// A fraction in lowest terms with a positive denominator.
struct Fraction {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};

// Exact value of a text of whole numbers, + - * /, brackets and blanks, with
// * and / before + and -, left to right. Nothing when some divisor is zero.
// Throws std::overflow_error when a step leaves the 64-bit range, and
// std::invalid_argument on a malformed text.
std::optional<Fraction> ExactValue(std::string_view text);

struct PredictionInput {
  int firstNumber = 4;  // the row firstNumber .. 1
  OptionBoxes boxes;
  std::int64_t target = 10;
  std::int64_t tolerance = 0;
  // The run flag answers true this many times, then false.
  std::optional<std::int64_t> trueRunningAnswers;
};

// What a run has to produce, worked out from first principles: every text
// built by hand in the row's layout, every value exact.
struct Prediction {
  std::vector<std::string> lines;           // hit lines, in order
  std::vector<std::int64_t> lineSignCodes;  // the sign code of each hit line
  std::vector<std::string> events;          // every window event after the header line
  std::int64_t candidates = 0;              // texts built
  std::int64_t placementsPerPass = 0;
  std::array<std::int64_t, 8> counters{};  // last values, indexed by Counter

  std::int64_t Final(Counter counter) const { return counters[static_cast<std::size_t>(counter)]; }
};

Prediction PredictRun(const PredictionInput& input);

}  // namespace morvane::engine_test
