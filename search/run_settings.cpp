// SPDX-License-Identifier: MIT
#include "search/run_settings.hpp"

#include "search/expression_templates.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace morvane {
namespace {

// Year plus or minus tolerance, held at the 64-bit ends instead of wrapping.
std::int64_t SaturatedSum(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Compares against kMax - b, which cannot overflow for positive b, rather than forming a + b
  // first. With a = kMax - 5 and b = 10, a exceeds kMax - 10, so the result is kMax.
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}

// The overlap of the two ranges. When they share no value, low ends up above high, which empty()
// reports and for which Contains() is false for every value.
ValueRange Within(const ValueRange& values, const ValueRange& bounds) {
  return {std::max(values.low, bounds.low), std::min(values.high, bounds.high)};
}

}  // namespace

ValueRange RunSettings::UpperRange() const {
  return Within({targetYear, SaturatedSum(targetYear, tolerance)}, wholeRange);
}

ValueRange RunSettings::LowerRange() const {
  // Year 2020 with tolerance 5 gives 2015 to 2020 here and 2020 to 2025 in UpperRange. Negating is
  // sound because the tolerance is not negative.
  return Within({SaturatedSum(targetYear, -tolerance), targetYear}, wholeRange);
}

RunSettings MakeRunSettings(int rowItem, std::int64_t targetYear, std::int64_t tolerance,
                            const OptionBoxes& options) {
  RunSettings run;
  ExpressionTemplate(rowItem);  // throws for an unknown row
  LoadTemplate(rowItem, run.templateText, run.templateLength);
  const char* text = run.templateText.data();
  run.signSlotCount = static_cast<std::uint8_t>(CountMarkers(text, run.templateLength, '$'));
  run.factorialSlotCount = static_cast<std::uint8_t>(CountMarkers(text, run.templateLength, 'f'));
  // Two bits per sign slot: 3 slots give 1 << 6 = 64 codes. The shift must stay below 32, so a
  // template can have at most 15 sign slots.
  run.signCodeCount = std::uint32_t{1} << (2 * run.signSlotCount);
  // One bit per factorial slot, so 3 slots give 8 masks. With factorials off the count is 1, which
  // leaves products such as totalVariants unchanged.
  run.factorialMaskCount = options.factorials ? std::uint32_t{1} << run.factorialSlotCount : 1;
  // Nothing above depends on the year or tolerance, so BeginRun can pass zeros and set both
  // afterwards.
  run.targetYear = targetYear;
  run.tolerance = tolerance;
  run.options = options;
  run.plainPass = !options.anyBrackets() && !options.factorials;
  run.factorialOnlyPass = !options.anyBrackets() && options.factorials;
  return run;
}

}  // namespace morvane
