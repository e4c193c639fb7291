// SPDX-License-Identifier: MIT
#include "search/hit_line_writer.hpp"

#include "search/hit_line_kind.hpp"
#include "search/pass_row.hpp"
#include "search/pass_text.hpp"
#include "search/placement_order.hpp"
#include "search/run_settings.hpp"
#include "tests/support/run_requests.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace morvane {
namespace {

constexpr OptionBoxes kNoBox{};
constexpr OptionBoxes kOnePair{true, false, false, false};
constexpr OptionBoxes kOnePairAndFactorials{true, false, false, true};
constexpr OptionBoxes kThreePairs{false, false, true, false};
constexpr OptionBoxes kFactorialsOnly{false, false, false, true};

// One candidate of a pass: the row's item, the boxes, the signs from the left,
// the placement (no groups: no brackets), the factorial mask and the value.
struct Candidate {
  int item;
  OptionBoxes boxes;
  const char* signs;
  Placement placement;
  std::uint32_t mask;
  std::int64_t value;
};

struct LineCase {
  const char* name;
  Candidate candidate;
  const char* line;
};

const LineCase kLines[] = {
    {"Plain", {6, kNoBox, "+++", {}, 0, 10}, " :  4  +  3   +  2  + 1  = 10"},
    {"OnePairNegative",
     {6, kOnePair, "-**", {1, {{{1, 2}}}}, 0, -2},
     "  1() :  4  - (3   *  2) * 1  = -2"},
    {"OnePairMarked",
     {6, kOnePairAndFactorials, "-/+", {1, {{{0, 1}}}}, 3, 10},
     " !&1() : (4! -  3!) /  2  + 1  = (24 -  6) /  2  + 1  = 10"},
    {"OnePairNoMark",
     {6, kOnePairAndFactorials, "-/+", {1, {{{0, 1}}}}, 0, 0},
     " !&1() : (4  -  3 ) /  2  + 1  = (4  -  3 ) /  2  + 1  = 0"},
    {"ThreePairs",
     {3, kThreePairs, "++++++", {3, {{{0, 1}, {2, 3}, {4, 5}}}}, 0, 28},
     " 3() : (7  +  6 ) + (5   +  4 ) + (3   +  2) + 1  = 28"},
    {"TenFactorialTakesSevenDigits",
     {0, kFactorialsOnly, "+++++++++", {}, 0b10000000, 3628835},
     " ! :  10! +  9   +  8   +  7   +  6   +  5   +  4   +  3   +  2  + 1  = "
     " 3628800 +  9   +  8   +  7   +  6   +  5   +  4   +  3   +  2  + 1  = 3628835"},
    {"LowestValue",
     {6, kNoBox, "+++", {}, 0, std::numeric_limits<std::int64_t>::min()},
     " :  4  +  3   +  2  + 1  = -9223372036854775808"},
};

class HitLineWriterTest : public testing::TestWithParam<LineCase> {};

TEST_P(HitLineWriterTest, WritesTheTextPassLine) {
  const Candidate& c = GetParam().candidate;
  const RunSettings run = MakeRunSettings(c.item, 0, 0, c.boxes);
  const PassText text = MakePassText(run, test_support::SignCodeOf(c.signs));
  const PassRow row = ReadPassRow(text);
  HitLineWriter writer(run, text, row);
  const Placement* placement = c.placement.count == 0 ? nullptr : &c.placement;
  const HitLineKind& kind = LineKindOf(c.placement.count, c.boxes.factorials);
  writer.Place(placement);
  std::vector<HitLine> lines;
  writer.Write(kind, c.mask, c.value, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, GetParam().line);
  EXPECT_EQ(lines[0].kinds, kind.hitKinds);
}

INSTANTIATE_TEST_SUITE_P(Lines, HitLineWriterTest, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<LineCase>& info) {
                           return info.param.name;
                         });

TEST(HitLineWriter, PlacesEveryPlacementOnThePassText) {
  // Lines of one pass, placements one after another: nothing of an earlier
  // placement's brackets or marks stays behind.
  const RunSettings run = MakeRunSettings(6, 0, 0, {true, true, false, true});
  const PassText text = MakePassText(run, 0);
  const PassRow row = ReadPassRow(text);
  HitLineWriter writer(run, text, row);
  std::vector<HitLine> lines;
  const Placement two{2, {{{0, 1}, {2, 3}}}};
  const Placement one{1, {{{1, 3}}}};
  writer.Place(&two);
  writer.Write(LineKindOf(2, true), 3, 10, lines);
  writer.Write(LineKindOf(2, true), 1, 10, lines);
  writer.Place(&one);
  writer.Write(LineKindOf(1, true), 0, 10, lines);
  const std::vector<std::string> expected = {
      " !&2() : (4! +  3!) + (2  + 1) = (24 +  6) + (2  + 1) = 10",
      " !&2() : (4  +  3!) + (2  + 1) = (4  +  6) + (2  + 1) = 10",
      " !&1() :  4  + (3   +  2  + 1) =  4  + (3   +  2  + 1) = 10"};
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i].text, expected[i]);
}

}  // namespace
}  // namespace morvane
