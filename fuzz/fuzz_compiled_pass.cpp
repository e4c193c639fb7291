// SPDX-License-Identifier: MIT
// The compiled pass on single candidates of the row 10..1: any signs,
// factorial marks on 10..3, up to three pairs of brackets that never nest,
// and any span of the 64-bit range, in both builds of the kernel. Its
// verdict, value and line must match exact rational arithmetic worked out
// from the arrangement itself (inputs beyond 128-bit fractions are skipped).

#include "arrangement.hpp"
#include "search/compiled/compiled_pass.hpp"
#include "search/run_settings.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using namespace morvane;

// A range near the value, around this year's, or anywhere.
RunSettings RunFor(const Arrangement& a, const std::optional<Fraction>& value,
                   FuzzedDataProvider& input) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const bool whole = value && value->den == 1 &&
                     value->num >= std::numeric_limits<std::int64_t>::min() && value->num <= kMax;
  std::int64_t year = 0;
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      year = input.ConsumeIntegralInRange<std::int64_t>(-3000, 3000);
      break;
    case 1:
      if (whole) {
        const std::int64_t offset = input.ConsumeIntegralInRange<std::int64_t>(-3, 3);
        const auto num = static_cast<std::int64_t>(value->num);
        year = (offset > 0 && num > kMax - offset) || (offset < 0 && num < -kMax - offset)
                   ? num
                   : num + offset;
        break;
      }
      [[fallthrough]];
    default:
      year = input.ConsumeIntegral<std::int64_t>();
  }
  const std::int64_t tolerance = input.ConsumeBool()
                                     ? input.ConsumeIntegralInRange<std::int64_t>(0, 4)
                                     : input.ConsumeIntegralInRange<std::int64_t>(0, kMax);
  RunSettings run = MakeRunSettings(kRowTenItem, year, tolerance, BoxesFor(a));
  run.wholeRange = input.ConsumeBool() ? kFullWholeRange : kWindowWholeRange;
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const Arrangement a = Decode(input);
  std::optional<Fraction> value;
  try {
    value = ExactValue(a);
  } catch (const Overflow&) {
    return -1;  // beyond the reference arithmetic; keep it out of the corpus
  }
  const RunSettings run = RunFor(a, value, input);
  const HitLineKind& kind = LineKindFor(a);
  const ValueRange range = kind.upperRange ? run.UpperRange() : run.LowerRange();
  const bool hit = value && value->den == 1 &&
                   value->num >= std::numeric_limits<std::int64_t>::min() &&
                   value->num <= std::numeric_limits<std::int64_t>::max() &&
                   range.Contains(static_cast<std::int64_t>(value->num));

  std::optional<HitLine> expected;
  if (hit) {
    const std::string marked = MarkedText(a);
    std::string line = kind.tag;
    if (kind.showsMarkedText) line += marked + " = ";
    line += ExpandedText(marked) + " = " + WideText(value->num);
    expected = HitLine{line, kind.hitKinds};
  }

  Placement placement;
  for (const Pair& pair : a.pairs) placement.groups[placement.count++] = {pair.open, pair.close};
  for (const PassKernel kernel : {PassKernel::Portable, PassKernel::X86_64_V3}) {
    if (!KernelRuns(kernel)) continue;
    const std::optional<HitLine> got =
        CompiledCandidate(run, a.signCode, placement, a.mask, kernel);
    if (got == expected) continue;
    Fail("kernel " + std::to_string(static_cast<int>(kernel)) + ", \"" + MarkedText(a) + "\" = " +
         (value ? WideText(value->num) + "/" + WideText(value->den) : std::string("no value")) +
         " in [" + std::to_string(range.low) + ", " + std::to_string(range.high) + "]: got " +
         (got ? "\"" + got->text + "\"" : std::string("no hit")) + ", expected " +
         (expected ? "\"" + expected->text + "\"" : std::string("no hit")));
  }
  return 0;
}
