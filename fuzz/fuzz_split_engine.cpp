// SPDX-License-Identifier: MIT
// The split engine against the compiled pass on one range of sign codes of
// rows 4..1 to 9..1: any boxes, any window of the 64-bit range or of the
// window's, any middle width and number of fixed signs, any limits of hits
// and of whole numbers looked up.
// Every pass of the range must have the compiled pass's lines, in order, and
// counters, or its counts for a run that wants counts (a range counted whole:
// all of them, with its last pass), unless the range has more hits than its
// limit and says so.

#include "search/compiled/compiled_pass.hpp"
#include "search/run_settings.hpp"
#include "search/split/split_engine.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace morvane;

// Hits by kind and value, the hits of each kind and those left out.
struct Counts {
  std::map<std::pair<int, std::int64_t>, std::int64_t> byValue;
  std::array<std::int64_t, kCountedKinds> hits{};
  std::array<std::int64_t, 4> leftOut{};

  friend bool operator==(const Counts&, const Counts&) = default;
};

void AddCounts(const PassCounts& counts, Counts& into) {
  for (const PassCounts::Entry& entry : counts.entries())
    into.byValue[{entry.kind, entry.value}] += entry.count;
  for (int kind = 0; kind < kCountedKinds; ++kind) into.hits[kind] += counts.hits()[kind];
  for (std::size_t pairs = 0; pairs < 4; ++pairs) into.leftOut[pairs] += counts.leftOut()[pairs];
}

[[noreturn]] void Fail(const char* what, std::uint32_t signCode) {
  std::fprintf(stderr, "%s at sign code %u\n", what, signCode);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int item = input.ConsumeIntegralInRange(1, 6);  // rows 9..1 to 4..1
  const int boxes = input.ConsumeIntegralInRange(0, 15);
  const OptionBoxes options{(boxes & 1) != 0, (boxes & 2) != 0, (boxes & 4) != 0, (boxes & 8) != 0};
  // A year near the New Year's, a small one, or anywhere; a narrow window
  // mostly, where every family takes part.
  std::int64_t year = 0;
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      year = input.ConsumeIntegralInRange<std::int64_t>(1990, 2030);
      break;
    case 1:
      year = input.ConsumeIntegralInRange<std::int64_t>(-100, 100);
      break;
    default:
      year = input.ConsumeIntegral<std::int64_t>();
  }
  const std::int64_t tolerance =
      input.ConsumeBool()
          ? input.ConsumeIntegralInRange<std::int64_t>(0, 20)
          : input.ConsumeIntegralInRange<std::int64_t>(0, std::numeric_limits<std::int64_t>::max());
  RunSettings run = MakeRunSettings(item, year, tolerance, options);
  run.wholeRange = input.ConsumeBool() ? kFullWholeRange : kWindowWholeRange;

  SplitOptions split;
  split.middleWidth = input.ConsumeIntegralInRange(0, static_cast<int>(run.signSlotCount));
  // Ranges of at most 4^4 sign codes, so that an input stays quick.
  split.fixedSigns =
      input.ConsumeIntegralInRange(std::max(0, run.signSlotCount - 4), int{run.signSlotCount});
  if (input.ConsumeBool()) {
    // Fewer ranges' hits held, or fewer whole numbers looked up one by one.
    split.mostHitsPerRange = input.ConsumeIntegralInRange<std::size_t>(0, 1000);
    split.mostProductTargets = input.ConsumeIntegralInRange<std::int64_t>(0, 64);
  }
  run.countsOnly = input.ConsumeBool();
  run.essentialBracketsOnly = run.countsOnly && input.ConsumeBool();
  const SplitEngine engine(run, split);
  const std::uint32_t range = input.ConsumeIntegralInRange(0u, engine.RangeCount() - 1);
  const RangeOutcome outcome = engine.Range(range);
  const std::vector<PassOutcome> passes =
      engine.Passes(outcome, 0, outcome.tooManyHits ? 0 : engine.SignCodesPerRange());
  std::size_t hits = 0;
  Counts whole;  // the compiled passes' counts, for a range counted whole
  for (std::uint32_t i = 0; i < engine.SignCodesPerRange(); ++i) {
    const std::uint32_t signCode = range * engine.SignCodesPerRange() + i;
    const PassOutcome expected = CompiledPass(run, signCode);
    hits += expected.hits.size();
    for (const std::int64_t counted : expected.counts.hits())
      hits += static_cast<std::size_t>(counted);
    if (outcome.tooManyHits) continue;
    if (i >= passes.size()) Fail("passes missing", signCode);
    const PassOutcome& pass = passes[i];
    if (pass.hits != expected.hits) Fail("other lines", signCode);
    if (outcome.countedWhole) {
      AddCounts(expected.counts, whole);
    } else if (pass.counts != expected.counts) {
      Fail("other counts", signCode);
    }
    if (pass.candidates != expected.candidates || pass.placements != expected.placements) {
      Fail("other counters", signCode);
    }
  }
  if (outcome.countedWhole) {
    // Its counts, all with its last pass.
    Counts got;
    for (const PassOutcome& pass : passes) AddCounts(pass.counts, got);
    // The range's table, as its last pass hands it on.
    PassCounts table;
    if (outcome.counted) outcome.counted->Into(table);
    if (got != whole || passes.back().counts != table) Fail("other range counts", 0);
    return 0;
  }
  // A range gives up only past its limit.
  if (outcome.tooManyHits != (hits > split.mostHitsPerRange)) Fail("gave up wrongly", 0);
  return 0;
}
