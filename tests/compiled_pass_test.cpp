// SPDX-License-Identifier: MIT
#include "search/compiled/compiled_pass.hpp"

#include "search/expression_templates.hpp"
#include "search/placement_order.hpp"
#include "search/reference/text_pass.hpp"
#include "search/run_settings.hpp"
#include "search/variant_pass.hpp"
#include "tests/support/candidate_spaces.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {
namespace {

using test_support::BoxesName;
using test_support::BoxesOf;
using test_support::CandidateSpace;
using test_support::ComparedSpaces;

std::vector<PassKernel> KernelsHere() {
  std::vector<PassKernel> kernels{PassKernel::Portable};
  if (KernelRuns(PassKernel::X86_64_V3)) kernels.push_back(PassKernel::X86_64_V3);
  return kernels;
}

// ---- The same placements, in the same order ----

// Collects every candidate text the text pass evaluates.
class TextCollector : public CandidateObserver {
 public:
  void Observe(const char* text) override { texts.emplace_back(text); }
  std::vector<std::string> texts;
};

// The text of a placement on the all-"+" kind, written independently of the
// placers: "(" at the marker before its first number, ")" at the one after
// its last, blanks at every other marker.
std::string PlacedText(int item, const Placement& placement) {
  std::string text(ExpressionTemplate(item));
  int number = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (digit && (i == 0 || text[i - 1] < '0' || text[i - 1] > '9')) ++number;
    char& c = text[i];
    if (c == '$') c = '+';
    if (c == 'f') c = ' ';
    if (c != '#' && c != '%') continue;
    const int owner = c == '#' ? number + 1 : number;
    bool bracket = false;
    for (int g = 0; g < placement.count; ++g) {
      bracket |= c == '#' ? placement.groups[g].first == owner : placement.groups[g].last == owner;
    }
    c = bracket ? (c == '#' ? '(' : ')') : ' ';
  }
  return text;
}

TEST(PlacementsOf, AreThePlacersPlacementsInTheirOrderForEveryRowAndBoxes) {
  for (int item = 0; item < kRowItemCount; ++item) {
    for (int bits = 1; bits < 8; ++bits) {
      const OptionBoxes boxes = BoxesOf(bits);
      const RunSettings run = MakeRunSettings(item, 0, 0, boxes);
      TextCollector placed;
      TextPass(run, 0, &placed);

      std::vector<std::string> expected;
      const bool sections[] = {boxes.onePair, boxes.twoPairs, boxes.threePairs};
      for (int pairs = 1; pairs <= 3; ++pairs) {
        if (!sections[pairs - 1]) continue;
        for (const Placement& p : PlacementsOf(10 - item, pairs)) {
          expected.push_back(PlacedText(item, p));
        }
      }
      EXPECT_EQ(placed.texts, expected) << RowLabel(item) << " " << BoxesName(boxes);
    }
  }
}

// ---- The same outcome as the text pass ----

// The compiled pass gives the text pass's outcome on every sign code from
// `first` on, `step` apart.
void ExpectSamePasses(RunSettings run, std::uint32_t first, std::uint32_t step) {
  run.evaluator = Evaluator::Parser;
  const std::vector<PassKernel> kernels = KernelsHere();
  for (std::uint32_t signCode = first; signCode < run.signCodeCount; signCode += step) {
    const PassOutcome expected = VariantPass(run, signCode);
    for (const PassKernel kernel : kernels) {
      const PassOutcome outcome = CompiledPass(run, signCode, kernel);
      ASSERT_EQ(outcome.hits, expected.hits)
          << "sign code " << signCode << ", kernel " << static_cast<int>(kernel);
      ASSERT_EQ(outcome.candidates, expected.candidates) << "sign code " << signCode;
      ASSERT_EQ(outcome.placements, expected.placements) << "sign code " << signCode;
    }
  }
}

// With tests/split_engine_test.cpp on the same spaces, all three engines
// give the same outcome there.
class CompiledPassMatchesTextPass : public testing::TestWithParam<CandidateSpace> {};

TEST_P(CompiledPassMatchesTextPass, OnEveryCandidateOfTheRow) {
  ExpectSamePasses(GetParam().Run(), 0, 1);
}

// The long rows reach products past 2^53, where the doubles round and the
// exact path has work to do: a spread of their sign codes, every box.
TEST(CompiledPassMatchesTextPass, OnSignCodesOfTheLongRows) {
  struct Case {
    int item;
    std::int64_t year, tolerance;
    std::uint32_t first, step;
  };
  const Case cases[] = {{0, 2027, 0, 5, 8191}, {0, 2020, 2020, 77, 16381}, {1, 10, 0, 3, 2039}};
  for (const Case& c : cases) {
    SCOPED_TRACE(RowLabel(c.item));
    ExpectSamePasses(MakeRunSettings(c.item, c.year, c.tolerance, {true, true, true, true}),
                     c.first, c.step);
  }
}

// ---- Hits of chosen placements ----

PlacementChoice EveryPlacement() {
  PlacementChoice all;
  for (auto& section : all.sections) section.set();
  return all;
}

// Their lines, written as the pass writes a single candidate's.
HitLines LinesOf(const RunSettings& run, std::uint32_t signCode,
                 const std::vector<CompiledHit>& hits) {
  HitLines lines;
  for (const CompiledHit& hit : hits) {
    const Placement placement = hit.pairs == 0
                                    ? Placement{}
                                    : PlacementsOf(run.signSlotCount + 1, hit.pairs)[hit.placement];
    const HitLine line = CompiledCandidate(run, signCode, placement, hit.mask).value();
    lines.Append(line.text, line.kinds);
  }
  return lines;
}

TEST(CompiledHits, AreThePassHitsOfTheChosenPlacementsOnly) {
  struct Case {
    const char* name;
    int item, boxes;
    std::int64_t year;
    std::uint32_t signCode;
  };
  // Windows with many hits: 0 to 2020 below the year, or 0 to 2020 above it
  // for signs only.
  const Case cases[] = {{"Row7EveryBox", 3, 15, 2020, 1234},
                        {"Row6TwoPairs", 4, 2, 2020, 77},
                        {"Row5SignsOnly", 5, 0, 0, 0},
                        {"Row5Factorials", 5, 8, 2020, 201}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunSettings run = MakeRunSettings(c.item, c.year, 2020, BoxesOf(c.boxes));
    for (const PassKernel kernel : KernelsHere()) {
      std::vector<CompiledHit> all;
      CompiledHits(run, c.signCode, EveryPlacement(), all, kernel);
      ASSERT_FALSE(all.empty());
      EXPECT_EQ(LinesOf(run, c.signCode, all), CompiledPass(run, c.signCode, kernel).hits);

      PlacementChoice odd;
      for (auto& section : odd.sections) {
        for (std::size_t i = 1; i < section.size(); i += 2) section.set(i);
      }
      odd.sections[0].set(0);
      std::vector<CompiledHit> expected;
      for (const CompiledHit& hit : all) {
        if (hit.pairs == 0 || hit.placement % 2 == 1) expected.push_back(hit);
      }
      std::vector<CompiledHit> chosen;
      CompiledHits(run, c.signCode, odd, chosen, kernel);
      EXPECT_EQ(chosen, expected);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RowsUpTo7, CompiledPassMatchesTextPass,
                         testing::ValuesIn(ComparedSpaces()),
                         [](const testing::TestParamInfo<CandidateSpace>& info) {
                           return info.param.Name();
                         });

}  // namespace
}  // namespace morvane
