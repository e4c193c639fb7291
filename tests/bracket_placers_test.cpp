// SPDX-License-Identifier: MIT
#include "search/bracket_placers.hpp"

#include "search/expression_templates.hpp"
#include "search/run_settings.hpp"
#include "search/variant_pass.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

// The template of an item with every sign slot "+".
std::string PlusTemplate(int item) {
  // Only the sign and "f" slots are filled in; the bracket markers stay in the text, because
  // FindBracketMarkers has to locate them afterwards.
  std::string text(ExpressionTemplate(item));
  for (char& c : text) {
    if (c == '$') c = '+';
    if (c == 'f') c = ' ';
  }
  return text;
}

TEST(PlaceOnePair, PlacesAtTheFirstMarkersFromThePositionsAndWritesThemBack) {
  struct Case {
    std::uint8_t open, close;
    // The cases show its scale: 2 for a whole pair, 1 for a "(" without its ")", 0 when not even a
    // "(" could be placed.
    std::uint8_t code;
    std::uint8_t openAfter, closeAfter;
    const char* text;
  };
  // In this 21-character text a "(" can stand at 0, 6 or 13 and a ")" at 9, 15 or 20. Starting
  // from {0, 10} the ")" at 9 is already behind, so the pair becomes 0 and 15. A bracket that
  // finds no marker leaves its position as it was given, such as the 21 in the fifth case.
  const Case cases[] = {
      {0, 1, 2, 0, 9, "(4  +  3 ) +  2  + 1 "},
      {0, 10, 2, 0, 15, "(4  +  3   +  2) + 1 "},
      {1, 0, 2, 6, 15, " 4  + (3   +  2) + 1 "},  // 9 is too close to the "(" at 6
      {13, 0, 2, 13, 20, " 4  +  3   + (2  + 1)"},
      {6, 21, 1, 6, 21, " 4  + (3   +  2  + 1 "},  // no ")" left for the "("
      {14, 0, 0, 14, 0, " 4  +  3   +  2  + 1 "},  // no "#" left
  };
  for (const Case& c : cases) {
    std::string text = PlusTemplate(6);
    // The four sevens belong to the second and third pair; they must come back unchanged from a
    // call that places one pair.
    BracketPositions positions{c.open, c.close, 7, 7, 7, 7};
    const BracketMarkers markers = FindBracketMarkers(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(PlaceOnePair(text.data(), markers, positions), c.code)
        << int{c.open} << "," << int{c.close};
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(positions, (BracketPositions{c.openAfter, c.closeAfter, 7, 7, 7, 7}));
  }
}

// All positions start at 0, so each bracket has to move on past the one before it. Six numbers
// hold three pairs of two in just one way, and the result 6 counts the brackets placed.
TEST(PlaceThreePairs, NeverNestsOrSharesANumber) {
  std::string text = PlusTemplate(4);
  BracketPositions positions{};
  const BracketMarkers markers = FindBracketMarkers(text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(PlaceThreePairs(text.data(), markers, positions), 6);
  EXPECT_EQ(text, "(6  +  5 ) + (4   +  3 ) + (2  + 1)");
  EXPECT_EQ(positions, (BracketPositions{0, 9, 13, 23, 27, 34}));
}

// Every accepted placement of sign code 0 (all "+") is a hit for target 10 once
// the tolerance covers every sum, so the result lines list the placements.
std::vector<std::string> PlacementTexts(int item, OptionBoxes options) {
  // The target is the sum of the row: item 6 has n = 4 numbers and 4 * 5 / 2 = 10. With plus signs
  // alone brackets cannot change the value, so a tolerance of 0 already makes each placement a
  // hit.
  const int n = 10 - item;
  const RunSettings run = MakeRunSettings(item, n * (n + 1) / 2, 0, options);
  std::vector<std::string> texts;
  for (const HitLine& hit : VariantPass(run, 0).hits) {
    // Cuts out what lies between the tag's " : " and the last " = ". The 3 is the length of either
    // separator; a blank that ends the arrangement itself is kept, as the expected texts show.
    texts.push_back(hit.text.substr(hit.text.find(" : ") + 3,
                                    hit.text.rfind(" = ") - hit.text.find(" : ") - 3));
  }
  return texts;
}

// The last bracket moves fastest: with one pair, the "(" stays at the first number while the ")"
// visits its three places, and then the "(" moves on.
TEST(BracketSections, TryPlacementsInAscendingOrder) {
  EXPECT_EQ(PlacementTexts(6, {true, false, false, false}),
            (std::vector<std::string>{"(4  +  3 ) +  2  + 1 ", "(4  +  3   +  2) + 1 ",
                                      "(4  +  3   +  2  + 1)", " 4  + (3   +  2) + 1 ",
                                      " 4  + (3   +  2  + 1)", " 4  +  3   + (2  + 1)"}));
  EXPECT_EQ(
      PlacementTexts(5, {false, true, false, false}),
      (std::vector<std::string>{"(5  +  4 ) + (3   +  2) + 1 ", "(5  +  4 ) + (3   +  2  + 1)",
                                "(5  +  4 ) +  3   + (2  + 1)", "(5  +  4   +  3 ) + (2  + 1)",
                                " 5  + (4   +  3 ) + (2  + 1)"}));
  EXPECT_EQ(PlacementTexts(3, {false, false, true, false}),
            (std::vector<std::string>{"(7  +  6 ) + (5   +  4 ) + (3   +  2) + 1 ",
                                      "(7  +  6 ) + (5   +  4 ) + (3   +  2  + 1)",
                                      "(7  +  6 ) + (5   +  4 ) +  3   + (2  + 1)",
                                      "(7  +  6 ) + (5   +  4   +  3 ) + (2  + 1)",
                                      "(7  +  6 ) +  5   + (4   +  3 ) + (2  + 1)",
                                      "(7  +  6   +  5 ) + (4   +  3 ) + (2  + 1)",
                                      " 7  + (6   +  5 ) + (4   +  3 ) + (2  + 1)"}));
}

struct SectionCounts {
  int item;
  OptionBoxes options;
  std::uint32_t placements;
  std::uint32_t tries;  // 0: not checked
};

class PlacementsPerPass : public testing::TestWithParam<SectionCounts> {};

// Where brackets may go depends on the row and not on its signs, so the first two codes and the
// last must agree. Without factorials each placement yields exactly one candidate.
TEST_P(PlacementsPerPass, AreTheSameForEverySignCode) {
  const SectionCounts& c = GetParam();
  const RunSettings run = MakeRunSettings(c.item, 2020, 0, c.options);
  for (const std::uint32_t signCode : {0u, 1u, run.signCodeCount - 1}) {
    const PassOutcome outcome = VariantPass(run, signCode);
    EXPECT_EQ(outcome.placements, c.placements) << signCode;
    EXPECT_EQ(outcome.candidates, c.placements) << signCode;
    if (c.tries != 0 && kTextPassBuilt) {  // the text sections' own count
      // The run is copied since only the evaluator may differ; the expected tries hold for the
      // text pass alone.
      RunSettings textRun = run;
      textRun.evaluator = Evaluator::Parser;
      EXPECT_EQ(VariantPass(textRun, signCode).placementTries, c.tries) << signCode;
    }
  }
}

constexpr OptionBoxes kOne{true, false, false, false};
constexpr OptionBoxes kTwo{false, true, false, false};
constexpr OptionBoxes kThree{false, false, true, false};

// A placement of k pairs is fixed by the 2k numbers at which the pairs begin and end, taken in
// order, so n numbers give C(n, 2k). Item 0 with n = 10 has 45, 210 and 210, together the 465 of
// the combined case; item 5 has too few numbers for three pairs, hence 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlacementsPerPass,
    testing::Values(SectionCounts{0, kOne, 45, 55}, SectionCounts{1, kOne, 36, 0},
                    SectionCounts{2, kOne, 28, 0}, SectionCounts{3, kOne, 21, 0},
                    SectionCounts{4, kOne, 15, 0}, SectionCounts{5, kOne, 10, 0},
                    SectionCounts{6, kOne, 6, 10}, SectionCounts{0, kTwo, 210, 384},
                    SectionCounts{1, kTwo, 126, 0}, SectionCounts{2, kTwo, 70, 0},
                    SectionCounts{3, kTwo, 35, 0}, SectionCounts{4, kTwo, 15, 0},
                    SectionCounts{5, kTwo, 5, 0}, SectionCounts{6, kTwo, 1, 47},
                    SectionCounts{0, kThree, 210, 3064}, SectionCounts{1, kThree, 84, 2404},
                    SectionCounts{2, kThree, 28, 1920}, SectionCounts{3, kThree, 7, 1554},
                    SectionCounts{4, kThree, 1, 1269}, SectionCounts{5, kThree, 0, 1043},
                    SectionCounts{6, kThree, 0, 842},
                    SectionCounts{0, {true, true, true, false}, 465, 0},
                    SectionCounts{6, {true, true, false, false}, 7, 0}),
    [](const testing::TestParamInfo<SectionCounts>& info) {
      const SectionCounts& c = info.param;
      // GoogleTest wants unique names of letters and digits, so the name joins the item and its
      // options, as in "Item6OnePairTwoPairs".
      std::string name = "Item" + std::to_string(c.item);
      if (c.options.onePair) name += "OnePair";
      if (c.options.twoPairs) name += "TwoPairs";
      if (c.options.threePairs) name += "ThreePairs";
      return name;
    });

TEST(BracketSections, EndOnTheLongestTextAPassHolds) {
  // Markers at the far end of a full buffer: every loop must step past them.
  RunSettings run;
  // 92 blanks and 7 characters make 99, and the terminator brings the length to 100.
  std::string text(kTextBufferSize - 8, ' ');
  text += "#1 + 2%";
  std::copy(text.begin(), text.end(), run.templateText.begin());
  run.templateText.back() = '\0';
  run.templateLength = kTextBufferSize;
  // Two numbers allow one pair and never two, so asking for both still gives a single placement.
  run.options = {true, true, false, false};
  for (const Evaluator evaluator : {Evaluator::Parser, Evaluator::Compiled}) {
    if (evaluator == Evaluator::Parser && !kTextPassBuilt) continue;
    run.evaluator = evaluator;
    // Set again for each evaluator, because the check below leaves it one too large.
    run.templateLength = kTextBufferSize;
    const PassOutcome outcome = VariantPass(run, 0);
    EXPECT_EQ(outcome.placements, 1u);
    ASSERT_EQ(outcome.candidates, 1u);

    run.templateLength = kTextBufferSize + 1;
    EXPECT_THROW(VariantPass(run, 0), std::length_error);
  }
}

}  // namespace
}  // namespace morvane
