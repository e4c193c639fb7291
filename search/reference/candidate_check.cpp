// SPDX-License-Identifier: MIT
#include "search/reference/candidate_check.hpp"

#include "search/exact_value.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace morvane {
namespace {

// Far above the parser's rounding error (below 1e-14 relative on every row
// measured) and far below the distance between two whole numbers.
constexpr double kScreenMargin = 1e-6;

}  // namespace

bool NearWholeNumberIn(double value, const ValueRange& range) {
  if (!std::isfinite(value)) return false;
  // Some whole number of the range lies within the margin. Not just the
  // nearest one: past 5e5 the margin exceeds one half, and a parser value
  // whose error grew in a cancellation rounds to a neighbour outside the
  // range while the exact value lies on its edge.
  const double margin = kScreenMargin * std::max(1.0, std::fabs(value));
  const double lowest = std::max(std::ceil(value - margin), static_cast<double>(range.low));
  const double highest = std::min(std::floor(value + margin), static_cast<double>(range.high));
  return lowest <= highest;
}

void CheckCandidate(PassState& pass, const HitLineKind& kind) {
  const char* text = pass.working.data();
  if (pass.observer != nullptr) pass.observer->Observe(text);
  const std::optional<double> screened = pass.evaluator.Evaluate(text);
  ++pass.outcome.candidates;
  if (!screened) return;  // a zero divisor is never a hit

  const ValueRange range = kind.upperRange ? pass.run.UpperRange() : pass.run.LowerRange();
  if (!NearWholeNumberIn(*screened, range)) return;
  const std::optional<std::int64_t> exact = ExactWholeValue(text);
  if (!exact || !range.Contains(*exact)) return;

  std::string line = kind.tag;
  if (kind.showsMarkedText) {
    line += pass.marked.data();
    line += " = ";
  }
  line += text;
  line += " = ";
  line += std::to_string(*exact);
  pass.outcome.hits.Append(line, kind.hitKinds);
}

}  // namespace morvane
