// SPDX-License-Identifier: MIT
#include "search/reference/candidate_check.hpp"

#include "search/essential_brackets.hpp"
#include "search/exact_value.hpp"
#include "search/reference/text_arrangement.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace morvane {
namespace {

// Far above the parser's rounding error (below 1e-14 relative on every row
// measured) and far below the distance between two whole numbers.
constexpr double kScreenMargin = 1e-6;

// A hit of a run that wants counts or decided hits.
void TakeHit(PassState& pass, std::int64_t value) {
  const TextArrangement text = ReadTextArrangement(pass.working.data());
  const Placement* const placement = text.placement.count > 0 ? &text.placement : nullptr;
  const bool factorialBox = pass.run.options.factorials;
  if (pass.run.decidedHits) {
    pass.outcome.decided.push_back(
        DecidedHit::Of(pass.signCode, placement, factorialBox, pass.mask, value));
    return;
  }
  const int kind = CountedKindOf(text.placement.count, factorialBox);
  const std::span<const char> signs(text.signs.data(), static_cast<std::size_t>(text.count - 1));
  if (pass.run.essentialBracketsOnly && placement && HasSuperfluousPair(*placement, signs)) {
    pass.outcome.counts.LeaveOut(kind, 1);
  } else {
    pass.outcome.counts.Add(kind, value);
  }
}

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
  if (pass.run.countsOnly || pass.run.decidedHits) {
    TakeHit(pass, *exact);
    if (pass.run.countsOnly || !pass.run.linesToo) return;
  }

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
