// SPDX-License-Identifier: MIT
#include "search/split/split_engine.hpp"

#include "search/compiled_pass.hpp"
#include "search/expression_templates.hpp"
#include "search/placement_order.hpp"
#include "search/run_settings.hpp"
#include "search/split/hit_key.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {
namespace {

OptionBoxes BoxesOf(int bits) {
  return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

std::string BoxesName(const OptionBoxes& boxes) {
  std::string name;
  if (boxes.onePair) name += "OnePair";
  if (boxes.twoPairs) name += "TwoPairs";
  if (boxes.threePairs) name += "ThreePairs";
  if (boxes.factorials) name += "Factorials";
  return name.empty() ? "NoBox" : name;
}

// ---- Keys ----

TEST(HitKeyLayout, PlacementsAscendAsThePlacersFindThemAndReadBack) {
  for (int numbers = 4; numbers <= 10; ++numbers) {
    const HitKeyLayout layout(numbers, numbers - 2);
    for (int pairs = 1; pairs <= 3; ++pairs) {
      std::uint64_t previous = 0;
      bool first = true;
      for (const Placement& placement : PlacementsOf(numbers, pairs)) {
        const std::uint64_t order = layout.Order(5, placement, 1);
        if (!first) {
          EXPECT_LT(previous, order) << numbers << " numbers, " << pairs << " pairs";
        }
        EXPECT_EQ(layout.PlacementOf(order), placement);
        EXPECT_EQ(layout.SignCodeOf(order), 5u);
        EXPECT_EQ(layout.PairsOf(order), pairs);
        EXPECT_EQ(layout.MaskOf(order), 1u);
        previous = order;
        first = false;
      }
    }
  }
}

// ---- The compiled pass's outcome, range by range ----

struct Target {
  const char* name;
  std::int64_t year;
  std::int64_t tolerance;
};

// Year 0 exactly; a range reaching below zero; one in which a large share of
// candidates are hits; a small year.
constexpr Target kTargets[] = {
    {"Zero", 0, 0}, {"Five20", 5, 20}, {"Y2020pm2020", 2020, 2020}, {"Ten", 10, 0}};

struct SplitCase {
  int item;
  int boxes;
  Target target;
};

// Every range of the split engine holds the compiled pass's outcomes of its
// sign codes: the same lines in the same order, the same counters.
void ExpectCompiledPasses(const RunSettings& run, const SplitOptions& options,
                          const std::vector<PassOutcome>& expected) {
  const SplitEngine engine(run, options);
  ASSERT_EQ(engine.RangeCount() * engine.SignCodesPerRange(), run.signCodeCount);
  for (std::uint32_t range = 0; range < engine.RangeCount(); ++range) {
    const RangeOutcome outcome = engine.Range(range);
    ASSERT_EQ(outcome.passes.size(), engine.SignCodesPerRange());
    for (std::uint32_t i = 0; i < outcome.passes.size(); ++i) {
      const std::uint32_t signCode = range * engine.SignCodesPerRange() + i;
      const PassOutcome& pass = outcome.passes[i];
      const PassOutcome& want = expected[signCode];
      ASSERT_EQ(pass.hits, want.hits) << "sign code " << signCode;
      ASSERT_EQ(pass.candidates, want.candidates) << "sign code " << signCode;
      ASSERT_EQ(pass.placements, want.placements) << "sign code " << signCode;
      ASSERT_EQ(pass.placementTries, want.placementTries) << "sign code " << signCode;
    }
  }
}

class SplitEngineMatchesCompiledPass : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitEngineMatchesCompiledPass, OnEveryCandidateOfTheRow) {
  const SplitCase& c = GetParam();
  const RunSettings run =
      MakeRunSettings(c.item, c.target.year, c.target.tolerance, BoxesOf(c.boxes));
  std::vector<PassOutcome> expected;
  for (std::uint32_t signCode = 0; signCode < run.signCodeCount; ++signCode) {
    expected.push_back(CompiledPass(run, signCode));
  }
  // Every width of the middle, so that each family meets every shape it
  // takes on these short rows; with ranges of every sign code at once and of
  // fewer.
  for (int middleWidth = 0; middleWidth <= run.signSlotCount; ++middleWidth) {
    for (const int fixedSigns : {0, 2}) {
      SCOPED_TRACE("middle width " + std::to_string(middleWidth) + ", fixed signs " +
                   std::to_string(fixedSigns));
      SplitOptions options;
      options.fixedSigns = fixedSigns;
      options.middleWidth = middleWidth;
      ExpectCompiledPasses(run, options, expected);
    }
  }
}

std::vector<SplitCase> SplitCases() {
  std::vector<SplitCase> cases;
  for (int item = 3; item < kRowItemCount; ++item) {  // rows 7..1 down to 4..1
    for (int boxes = 0; boxes < 16; ++boxes) {
      for (const Target& target : kTargets) cases.push_back({item, boxes, target});
    }
  }
  return cases;
}

// A range with more hits than it may hold is worked out by the compiled
// pass: the same outcome.
TEST(SplitEngine, RangeWithTooManyHitsGivesTheCompiledPasses) {
  const RunSettings run = MakeRunSettings(4, 100, 100, BoxesOf(15));
  std::vector<PassOutcome> expected;
  for (std::uint32_t signCode = 0; signCode < run.signCodeCount; ++signCode) {
    expected.push_back(CompiledPass(run, signCode));
  }
  SplitOptions options;
  options.fixedSigns = 1;
  options.mostHitsPerRange = 3;
  ExpectCompiledPasses(run, options, expected);
}

// The sampled ranges decide: a run whose ranges hold hits cannot keep them
// all in a million ranges at once; one whose ranges hold none can.
TEST(SplitEngine, SuitsRangesWhenTheSampledRangesHoldFewHits) {
  SplitEngine withHits(MakeRunSettings(4, 100, 100, BoxesOf(15)));
  EXPECT_FALSE(withHits.SuitsRanges(1u << 20));
  SplitEngine someHits(MakeRunSettings(4, 100, 100, BoxesOf(15)));
  EXPECT_TRUE(someHits.SuitsRanges(1));
  SplitEngine noHits(MakeRunSettings(4, 1'000'000'000, 0, BoxesOf(15)));
  EXPECT_TRUE(noHits.SuitsRanges(1u << 20));
}

INSTANTIATE_TEST_SUITE_P(RowsUpTo7, SplitEngineMatchesCompiledPass, testing::ValuesIn(SplitCases()),
                         [](const testing::TestParamInfo<SplitCase>& info) {
                           return "Row" + std::to_string(10 - info.param.item) + "_" +
                                  BoxesName(BoxesOf(info.param.boxes)) + "_" +
                                  info.param.target.name;
                         });

}  // namespace
}  // namespace morvane
