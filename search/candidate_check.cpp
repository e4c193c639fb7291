#include "search/candidate_check.hpp"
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

bool NearWholeNumberIn(double value, const AcceptanceWindow& window) {
  if (!std::isfinite(value)) return false;
  const double nearest = std::nearbyint(value);
  if (std::fabs(value - nearest) > kScreenMargin * std::max(1.0, std::fabs(value))) return false;
  return nearest >= static_cast<double>(window.low) && nearest <= static_cast<double>(window.high);
}

void CheckCandidate(PassState& pass, const CheckRow& row) {
  const char* text = pass.working.data();
  if (pass.observer != nullptr) pass.observer->Observe(text);
  const std::optional<double> screened = pass.evaluator.Evaluate(text);
  ++pass.outcome.candidates;
  if (!screened) return;  // a zero divisor is never a hit

  const AcceptanceWindow window = row.upperWindow ? pass.run.UpperWindow() : pass.run.LowerWindow();
  if (!NearWholeNumberIn(*screened, window)) return;
  const std::optional<std::int32_t> exact = ExactWholeValue(text);
  if (!exact || !window.Contains(*exact)) return;

  std::string line = row.tag;
  if (row.showsMarkedText) {
    line += pass.marked.data();
    line += " = ";
  }
  line += text;
  line += " = ";
  line += std::to_string(*exact);
  pass.outcome.hits.push_back({std::move(line), row.hitKinds});
}

}  // namespace morvane
