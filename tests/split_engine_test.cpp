// SPDX-License-Identifier: MIT
#include "search/split/split_engine.hpp"

#include "search/compiled/compiled_pass.hpp"
#include "search/expression_templates.hpp"
#include "search/placement_order.hpp"
#include "search/run_settings.hpp"
#include "search/split/hit_key.hpp"
#include "search/split/row_shape.hpp"
#include "search/split/segment_walk.hpp"
#include "search/split/walk_in_shares.hpp"
#include "tests/support/candidate_spaces.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace morvane {
namespace {

using test_support::BoxesName;
using test_support::BoxesOf;
using test_support::CandidateSpace;
using test_support::ComparedSpaces;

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

// Sorted by order, equal orders kept in the order they came (the values
// tell them apart): few keys and many, orders that differ in their low
// bytes alone, in high and low bytes with equal bytes between, and in all.
TEST(SortHitKeys, SortsAsAStableSortByOrder) {
  struct Case {
    const char* name;
    std::size_t count;
    std::uint64_t bits;  // the bits in which the orders may differ
  };
  const Case cases[] = {
      {"none", 0, ~std::uint64_t{0}},
      {"few", 100, ~std::uint64_t{0}},
      {"low bytes", 5000, 0xfff},
      {"high and low bytes, equal between", 5000, 0xff00'0000'0000'00ffu},
      {"every bit", 5000, ~std::uint64_t{0}},
      {"many equal", 5000, 0x3},
  };
  std::uint64_t state = 12345;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state ^ (state >> 29);
  };
  for (const Case& c : cases) {
    HitKeys keys;
    for (std::size_t i = 0; i < c.count; ++i) {
      keys.push_back({0x1234'0000'0000'0000u ^ (next() & c.bits), static_cast<std::int64_t>(i)});
    }
    std::vector<HitKey> expected(keys.begin(), keys.end());
    std::stable_sort(expected.begin(), expected.end());
    SortHitKeys(keys);
    ASSERT_EQ(keys.size(), expected.size()) << c.name;
    EXPECT_TRUE(std::equal(
        keys.begin(), keys.end(), expected.begin(),
        [](const HitKey& a, const HitKey& b) { return a.order == b.order && a.value == b.value; }))
        << c.name;
  }
}

// ---- Walks ----

// A walk cut into shares finds every part of the whole walk once, each with
// its value: also where the segment is shorter than the gaps shares are cut
// by, and where a gap they are cut by allows only some signs.
TEST(WalkInShares, FindsThePartsOfTheWholeWalkOnce) {
  const RunSettings run = MakeRunSettings(3, 2020, 0, BoxesOf(15));
  const RowShape row(run, 3);
  using Found = std::vector<std::pair<std::uint64_t, std::pair<Int128, Int128>>>;
  const auto key = [](const Part& part) {
    const Fraction value = Reduced(part.Value());
    return std::pair{part.order, std::pair{value.num, value.den}};
  };
  SegmentSpec whole;
  whole.first = 1;
  whole.last = 6;
  whole.signs.fill(kAnySign);
  SegmentSpec timesFirst = whole;
  timesFirst.signs[2] = kTimesOrOver;
  SegmentSpec short2 = whole;
  short2.first = 4;
  for (const SegmentSpec& spec : {whole, timesFirst, short2}) {
    SCOPED_TRACE(spec.first * 100 + spec.signs[2]);
    Found expected;
    WalkSegment(row, spec, [&](const Part& part) { expected.push_back(key(part)); });
    std::vector<Found> shares(static_cast<std::size_t>(SharesOf(spec)));
    WalkInShares(row, spec,
                 [&](int share, const Part& part) { shares[share].push_back(key(part)); });
    Found found;
    for (const Found& share : shares) found.insert(found.end(), share.begin(), share.end());
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(found, expected);
  }
}

// ---- The compiled pass's outcome, range by range ----

std::vector<PassOutcome> CompiledPasses(const RunSettings& run) {
  std::vector<PassOutcome> passes;
  for (std::uint32_t signCode = 0; signCode < run.signCodeCount; ++signCode) {
    passes.push_back(CompiledPass(run, signCode));
  }
  return passes;
}

void ExpectSamePass(const PassOutcome& pass, const PassOutcome& want, std::uint32_t signCode) {
  ASSERT_EQ(pass.hits, want.hits) << "sign code " << signCode;
  ASSERT_EQ(pass.candidates, want.candidates) << "sign code " << signCode;
  ASSERT_EQ(pass.placements, want.placements) << "sign code " << signCode;
  ASSERT_EQ(pass.placementTries, want.placementTries) << "sign code " << signCode;
}

// The passes of a range, written in two stretches, the first of a third of
// its sign codes, hold the compiled pass's outcomes of its sign codes: the
// same lines in the same order, the same counters.
void ExpectRangeHoldsCompiledPasses(const SplitEngine& engine, const RangeOutcome& outcome,
                                    const std::vector<PassOutcome>& expected) {
  const std::uint32_t codes = engine.SignCodesPerRange();
  std::vector<PassOutcome> passes = engine.Passes(outcome, 0, codes / 3);
  for (PassOutcome& pass : engine.Passes(outcome, codes / 3, codes)) {
    passes.push_back(std::move(pass));
  }
  ASSERT_EQ(passes.size(), codes);
  for (std::uint32_t i = 0; i < codes; ++i) {
    const std::uint32_t signCode = outcome.range * codes + i;
    ExpectSamePass(passes[i], expected[signCode], signCode);
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Every range of the split engine holds the compiled pass's outcomes of its
// sign codes. Returns the hits each family found.
std::array<std::uint64_t, kFamilyCount> ExpectCompiledPasses(
    const RunSettings& run, const SplitOptions& options, const std::vector<PassOutcome>& expected) {
  std::array<std::uint64_t, kFamilyCount> byFamily{};
  const SplitEngine engine(run, options);
  EXPECT_EQ(engine.RangeCount() * engine.SignCodesPerRange(), run.signCodeCount);
  for (std::uint32_t range = 0; range < engine.RangeCount(); ++range) {
    const RangeOutcome outcome = engine.Range(range);
    EXPECT_EQ(outcome.range, range);
    EXPECT_FALSE(outcome.tooManyHits);
    ExpectRangeHoldsCompiledPasses(engine, outcome, expected);
    if (testing::Test::HasFatalFailure()) return byFamily;
    for (int f = 0; f < kFamilyCount; ++f) byFamily[f] += outcome.hitsByFamily[f];
  }
  return byFamily;
}

// With tests/compiled_pass_test.cpp on the same spaces, all three engines
// give the same outcome there.
class SplitEngineMatchesCompiledPass : public testing::TestWithParam<CandidateSpace> {};

TEST_P(SplitEngineMatchesCompiledPass, OnEveryCandidateOfTheRow) {
  const RunSettings run = GetParam().Run();
  const std::vector<PassOutcome> expected = CompiledPasses(run);
  // Every width of the middle, so that each family meets every shape it
  // takes on these short rows; with ranges of every sign code at once and of
  // fewer; and with every window taken as a wide one.
  struct Ranges {
    int fixedSigns;
    bool wide;
  };
  for (int middleWidth = 0; middleWidth <= run.signSlotCount; ++middleWidth) {
    for (const Ranges ranges : {Ranges{0, false}, Ranges{2, false}, Ranges{2, true}}) {
      SCOPED_TRACE("middle width " + std::to_string(middleWidth) + ", fixed signs " +
                   std::to_string(ranges.fixedSigns) + (ranges.wide ? ", wide" : ""));
      SplitOptions options;
      options.fixedSigns = ranges.fixedSigns;
      options.middleWidth = middleWidth;
      options.mostHitsPerRange = SIZE_MAX;  // the engine's own way, however many hits
      if (ranges.wide) options.mostProductTargets = 0;
      const auto byFamily = ExpectCompiledPasses(run, options, expected);
      if (HasFatalFailure()) return;
      // With a middle, a family takes every shape.
      if (middleWidth > 0) {
        EXPECT_EQ(byFamily[static_cast<int>(Family::Rest)], 0u);
      }
    }
  }
}

// A narrow window, whose whole numbers are looked up one by one, and a wide
// one, joined by sorted values, reach every family on the row 7..1.
TEST(SplitEngine, EveryFamilyFindsHitsOfANarrowAndAWideWindow) {
  struct Case {
    const char* name;
    std::int64_t year, tolerance;
  };
  for (const Case& c : {Case{"Hundred3", 100, 3}, Case{"Y1000pm200", 1000, 200}}) {
    SCOPED_TRACE(c.name);
    const RunSettings run = MakeRunSettings(3, c.year, c.tolerance, BoxesOf(15));
    const auto byFamily = ExpectCompiledPasses(run, {}, CompiledPasses(run));
    for (int family = 0; family < kFamilyCount; ++family) {
      EXPECT_EQ(byFamily[family] > 0, family != static_cast<int>(Family::Rest))
          << "family " << family;
    }
  }
}

// The shared parts are built by the ranges that first need them: ranges
// worked out on four threads at once, none of the parts built before, find
// what the ranges of an engine built up front find.
TEST(SplitEngine, RangesThatBuildTheSharedPartsFindTheSameHits) {
  const RunSettings run = MakeRunSettings(3, 1000, 200, BoxesOf(15));
  SplitOptions options;
  options.fixedSigns = 2;
  const SplitEngine builtFirst(run, options);
  builtFirst.BuildSharedParts();
  const SplitEngine builtByRanges(run, options);
  ASSERT_GE(builtByRanges.RangeCount(), 8u);
  std::vector<RangeOutcome> outcomes(builtByRanges.RangeCount());
  {
    std::vector<std::thread> threads;
    for (std::uint32_t t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        for (std::uint32_t range = t; range < outcomes.size(); range += 4) {
          outcomes[range] = builtByRanges.Range(range);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  const auto pairs = [](const HitKeys& keys) {
    std::vector<std::pair<std::uint64_t, std::int64_t>> all;
    for (const HitKey& key : keys) all.emplace_back(key.order, key.value);
    return all;
  };
  for (std::uint32_t range = 0; range < outcomes.size(); ++range) {
    SCOPED_TRACE("range " + std::to_string(range));
    const RangeOutcome want = builtFirst.Range(range);
    EXPECT_FALSE(want.hits.empty());
    EXPECT_EQ(pairs(outcomes[range].hits), pairs(want.hits));
    EXPECT_EQ(outcomes[range].hitsByFamily, want.hitsByFamily);
  }
}

// A range with more hits than it may hold gives up, and says so; the others
// hold their passes.
TEST(SplitEngine, RangeWithTooManyHitsGivesUp) {
  const RunSettings run = MakeRunSettings(3, 100, 3, BoxesOf(15));
  const std::vector<PassOutcome> expected = CompiledPasses(run);
  SplitOptions options;
  options.fixedSigns = 2;
  // The hits of each range, then a limit that half the ranges pass.
  std::vector<std::size_t> hits;
  {
    const SplitEngine engine(run, options);
    for (std::uint32_t range = 0; range < engine.RangeCount(); ++range) {
      hits.push_back(engine.Range(range).hits.size());
    }
  }
  std::vector<std::size_t> sorted = hits;
  std::sort(sorted.begin(), sorted.end());
  options.mostHitsPerRange = sorted[sorted.size() / 2];
  ASSERT_LT(sorted.front(), options.mostHitsPerRange);
  ASSERT_GT(sorted.back(), options.mostHitsPerRange);

  const SplitEngine engine(run, options);
  for (std::uint32_t range = 0; range < engine.RangeCount(); ++range) {
    SCOPED_TRACE("range " + std::to_string(range));
    const RangeOutcome outcome = engine.Range(range);
    EXPECT_EQ(outcome.range, range);
    EXPECT_EQ(outcome.tooManyHits, hits[range] > options.mostHitsPerRange);
    if (outcome.tooManyHits) {
      EXPECT_TRUE(outcome.hits.empty());
      EXPECT_EQ(outcome.hitsByFamily, (std::array<std::uint32_t, kFamilyCount>{}));
      continue;
    }
    ExpectRangeHoldsCompiledPasses(engine, outcome, expected);
  }
}

// The split engine is chosen for runs of few hits, and left for the
// compiled pass when hits are a large share of the candidates or too many
// for its ranges to hold.
TEST(SplitEngine, SuitsRunsOfFewHits) {
  struct Case {
    const char* name;
    int item;
    std::int64_t year, tolerance;
    std::size_t mostHitsPerRange;
    bool suits;
  };
  const Case cases[] = {
      {"Row8Year2027", 2, 2027, 0, std::size_t{1} << 20, true},
      {"Row8NoHits", 2, 1'000'000'000, 0, 1, true},
      {"Row8HalfTheYearsTo4040", 2, 2020, 2020, std::size_t{1} << 30, false},
      {"Row7Hundred3", 3, 100, 3, std::size_t{1} << 20, true},
      {"Row7Hundred3RangesOfTenHits", 3, 100, 3, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunSettings run = MakeRunSettings(c.item, c.year, c.tolerance, BoxesOf(15));
    SplitOptions options;
    options.mostHitsPerRange = c.mostHitsPerRange;
    EXPECT_EQ(SplitEngineSuits(run, options), c.suits);
  }
}

INSTANTIATE_TEST_SUITE_P(RowsUpTo7, SplitEngineMatchesCompiledPass,
                         testing::ValuesIn(ComparedSpaces()),
                         [](const testing::TestParamInfo<CandidateSpace>& info) {
                           return info.param.Name();
                         });

}  // namespace
}  // namespace morvane
