// SPDX-License-Identifier: MIT
#include "search/hit_line_writer.hpp"

#include "search/factorials.hpp"
#include "search/hit_line_kind.hpp"
#include "search/pass_row.hpp"
#include "search/pass_text.hpp"
#include "search/placement_order.hpp"
#include "search/run_settings.hpp"
#include "tests/support/run_requests.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace morvane {
namespace {

// Checks the text of result lines. A run, its pass text and its row feed one writer, which places
// brackets and then writes hits into a block of lines. Place sets the brackets for the Write calls
// that follow, so it has to come first. Fixed lines pin down tags and spacing, a second test moves
// one writer from two bracket pairs to one, and a sweep over placements and masks compares the
// block with lines that PlacedText and ExpectedLine build character by character.
constexpr OptionBoxes kNoBox{};
// The first three flags stand for one, two and three bracket pairs and the last for factorials.
constexpr OptionBoxes kOnePair{true, false, false, false};
constexpr OptionBoxes kOnePairAndFactorials{true, false, false, true};
constexpr OptionBoxes kThreePairs{false, false, true, false};
constexpr OptionBoxes kFactorialsOnly{false, false, false, true};

// One candidate of a pass: the row's item, the boxes, the signs from the left,
// the placement (no groups: no brackets), the factorial mask and the value.
struct Candidate {
  int item;
  OptionBoxes boxes;
  // One sign fewer than the row has numbers: item 6 is the row 4 3 2 1 and takes three.
  const char* signs;
  Placement placement;
  // The lowest bit belongs to the rightmost number that can take a mark. In the row 4 3 2 1 only 4
  // and 3 can, so mask 3 marks both and mask 1 marks the 3 alone.
  std::uint32_t mask;
  std::int64_t value;
};

struct LineCase {
  const char* name;
  Candidate candidate;
  const char* line;
};

// Blanks matter here, because an absent bracket or mark still takes up its column. The value is
// printed as given and not worked out from the expression, which is how LowestValue can end in the
// smallest 64-bit number. In the ten factorial case, bit 7 is the top one of eight slots, 10 down
// to 3.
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
  // Year and tolerance are both 0, yet lines ending in 10 or 28 are expected: the writer does not
  // filter hits by the run's window.
  const RunSettings run = MakeRunSettings(c.item, 0, 0, c.boxes);
  const PassText text = MakePassText(run, test_support::SignCodeOf(c.signs));
  const PassRow row = ReadPassRow(text);
  HitLineWriter writer(run, text, row);
  // A null placement, not one with zero groups, is how the writer is told to leave out the
  // brackets.
  const Placement* placement = c.placement.count == 0 ? nullptr : &c.placement;
  const HitLineKind& kind = LineKindOf(c.placement.count, c.boxes.factorials);
  writer.Place(placement);
  HitLines lines;
  const HitLineWriter::Hit hit{c.mask, c.value};
  writer.Write(kind, {&hit, 1}, lines);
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
  HitLines lines;
  const Placement two{2, {{{0, 1}, {2, 3}}}};
  const Placement one{1, {{{1, 3}}}};
  writer.Place(&two);
  // Mask 3 marks 4 and 3, then mask 1 only the 3, so the second line must show a blank where the
  // first had the mark of 4.
  const HitLineWriter::Hit twoHits[] = {{3, 10}, {1, 10}};
  writer.Write(LineKindOf(2, true), twoHits, lines);
  writer.Place(&one);
  // Mask 0 after a marked hit: both numbers must return to plain digits, under brackets that now
  // run from number 1 to number 3.
  const HitLineWriter::Hit oneHit{0, 10};
  writer.Write(LineKindOf(1, true), {&oneHit, 1}, lines);
  const std::vector<std::string> expected = {
      " !&2() : (4! +  3!) + (2  + 1) = (24 +  6) + (2  + 1) = 10",
      " !&2() : (4  +  3!) + (2  + 1) = (4  +  6) + (2  + 1) = 10",
      " !&1() :  4  + (3   +  2  + 1) =  4  + (3   +  2  + 1) = 10"};
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i].text, expected[i]);
}

// The pass's text with a placement's brackets, written independently of the
// writer: "(" at the marker before its first number, ")" at the one after
// its last, blanks at every other marker.
std::string PlacedText(std::string text, const Placement* placement) {
  int number = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // Only the first digit of a run counts, so 10 is one number and the indexes agree with those
    // in the placement's groups.
    if (digit && (i == 0 || text[i - 1] < '0' || text[i - 1] > '9')) ++number;
    char& c = text[i];
    if (c != '#' && c != '%') continue;
    // A "#" stands before its number, which has not been counted yet, while a "%" follows a number
    // already counted. With group {1, 2} on the row 4 3 2 1, the "#" before 3 is met while number
    // is 0, giving owner 1 and "(", and the "%" after 2 has owner 2 and gives ")".
    const int owner = c == '#' ? number + 1 : number;
    bool bracket = false;
    for (int g = 0; placement != nullptr && g < placement->count; ++g) {
      bracket |=
          c == '#' ? placement->groups[g].first == owner : placement->groups[g].last == owner;
    }
    c = bracket ? (c == '#' ? '(' : ')') : ' ';
  }
  return text;
}

// The line as the text pass writes it, built from the placed text: slot j
// from the left marked by mask bit (slotCount - 1 - j), then each marked
// number and its mark replaced by the factorial's digits.
std::string ExpectedLine(const RunSettings& run, const std::string& placed, const HitLineKind& kind,
                         std::uint32_t mask, std::int64_t value) {
  std::string marked = placed;
  std::string expanded;
  int slot = 0;
  std::size_t numberStart = 0;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const char c = placed[i];
    if (c >= '0' && c <= '9' && (i == 0 || placed[i - 1] < '0' || placed[i - 1] > '9')) {
      numberStart = i;
    }
    if (c != 'f') {
      expanded += c;
      continue;
    }
    const int bit = run.factorialSlotCount - 1 - slot++;
    // The text can hold more "f" places than the run has slots, which makes bit negative. It is
    // checked first because shifting by a negative count is undefined.
    const bool marks = bit >= 0 && ((mask >> bit) & 1) != 0;
    marked[i] = marks ? '!' : ' ';
    if (!marks) {
      expanded += ' ';
      continue;
    }
    const std::string number = placed.substr(numberStart, i - numberStart);
    // The number's digits were already appended, and "f" comes right after them, so they are cut
    // off the end before the factorial goes in: "10" is dropped and "3628800" takes its place.
    expanded.resize(expanded.size() - number.size());
    expanded += FactorialDigits(std::stoi(number));
  }
  std::string line = kind.tag;
  if (kind.showsMarkedText && run.options.factorials) line += marked + " = ";
  return line + expanded + " = " + std::to_string(value);
}

struct RowCase {
  const char* name;
  int item;
  bool factorials;
};

class HitLineWriterRowTest : public testing::TestWithParam<RowCase> {};

// Every placement and mask of a few sign codes, lines one after another in
// one block, against lines built the text pass's way.
TEST_P(HitLineWriterRowTest, WritesEveryPlacementAndMaskOfAPass) {
  const RowCase& c = GetParam();
  const RunSettings run = MakeRunSettings(c.item, 0, 0, {true, true, true, c.factorials});
  // Each digit count at its edges, past it, and the extremes.
  const std::int64_t values[] = {0,
                                 -7,
                                 2020,
                                 9,
                                 10,
                                 99,
                                 100,
                                 999,
                                 1000,
                                 9999,
                                 10000,
                                 -1,
                                 std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max()};
  // All "+", all "/", and mixed signs.
  for (const std::uint32_t signCode : {0u, (1u << 2 * run.signSlotCount) - 1, 0x1b1bu}) {
    const PassText text = MakePassText(run, signCode);
    const PassRow row = ReadPassRow(text);
    HitLineWriter writer(run, text, row);
    // One block collects the lines of all placements for a sign code, and expected grows in the
    // same order, so equal indexes mean the same candidate.
    HitLines lines;
    std::vector<std::string> expected;
    for (int pairs = 0; pairs <= 3; ++pairs) {
      const HitLineKind& kind = LineKindOf(pairs, c.factorials);
      // One null entry, so that the loop below runs once for the line without brackets.
      std::vector<const Placement*> placements{nullptr};  // no brackets
      if (pairs > 0) {
        placements.clear();
        // The pointers are used after this loop, so the placements must outlive it. If none exists
        // for this many pairs, the list stays empty and nothing is written or expected.
        for (const Placement& p : PlacementsOf(row.count, pairs)) placements.push_back(&p);
      }
      for (const Placement* placement : placements) {
        writer.Place(placement);
        const std::string placed = PlacedText(text.text.data(), placement);
        // The placement's masks in one call, as the pass writes its hits.
        const std::uint32_t masks = c.factorials ? run.factorialMaskCount : 1;
        std::vector<HitLineWriter::Hit> hits;
        for (std::uint32_t mask = 0; mask < masks; ++mask) {
          // The 14 values repeat as the mask grows, so mask 14 gets 0 again. Without factorials
          // there is only mask 0, and with it only the value 0.
          hits.push_back({mask, values[mask % std::size(values)]});
          expected.push_back(ExpectedLine(run, placed, kind, mask, hits.back().value));
        }
        writer.Write(kind, hits, lines);
      }
    }
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(lines.Line(i), expected[i]) << "sign code " << signCode << ", line " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HitLineWriterRowTest,
    testing::Values(RowCase{"Row10Factorials", 0, true}, RowCase{"Row10", 0, false},
                    RowCase{"Row6Factorials", 4, true}, RowCase{"Row4Factorials", 6, true}),
    [](const testing::TestParamInfo<RowCase>& info) { return info.param.name; });

}  // namespace
}  // namespace morvane
