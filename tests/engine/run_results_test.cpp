// SPDX-License-Identifier: MIT
// Whole runs of small rows, checked against hits worked out by hand.

#include "engine_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace morvane::engine_test {
namespace {

// Designated initialisers have to follow the declaration order of OptionBoxes, and boxes not named
// keep their defaults.
constexpr OptionBoxes kPlain{};
constexpr OptionBoxes kFactorials{.factorials = true};
constexpr OptionBoxes kOnePair{.onePair = true};
constexpr OptionBoxes kOnePairFactorials{.onePair = true, .factorials = true};
constexpr OptionBoxes kTwoPairs{.twoPairs = true};
constexpr OptionBoxes kTwoPairsFactorials{.twoPairs = true, .factorials = true};
constexpr OptionBoxes kThreePairs{.threePairs = true};
constexpr OptionBoxes kThreePairsFactorials{.threePairs = true, .factorials = true};

// Expected final hit counters. The kinds overlap: a hit with brackets in a factorial run counts in
// both, so Row4OnePairFactorials has 36 lines and 36 in each of two counters. Plain hits have no
// counter here, which is why Row4Plain leaves all four at zero despite its five lines.
struct Hits {
  std::int64_t onePair = 0;
  std::int64_t twoPairs = 0;
  std::int64_t threePairs = 0;
  std::int64_t factorials = 0;
};

// Expected outcome of one run with tolerance 0. The three counts at the end are tied together:
// candidates equals placements per pass times masks times sign codes, as in 6 * 4 * 64 = 1536 for
// Row4OnePairFactorials.
struct WorkedCase {
  const char* name;
  int item;
  const char* year;
  OptionBoxes boxes;
  const char* tag;  // every hit line opens with it
  // Exact number of hit lines, so the line lists below may be partial without letting extra or
  // lost hits through.
  std::size_t lineCount;
  // May be shorter than lineCount; the blanks inside each text count, because lines are compared
  // as whole strings.
  std::vector<std::string> leading = {};  // the first hit lines, in order
  std::string last = {};                  // the last hit line, when given
  // Lines that must occur somewhere, with no claim about their position.
  std::vector<std::string> present = {};
  // Lines that must not occur at all.
  std::vector<std::string> absent = {};
  std::int64_t candidates;
  // Bracket arrangements tried for one sign code. One pair in a row of four can open and close
  // around any two of its numbers, which gives 4 * 3 / 2 = 6.
  std::int64_t placementsPerPass;
  // Factorial choices per placement, 1 when the box is off. It doubles with each longer row: 4 for
  // the row of four, 16 for the row of six.
  std::int64_t factorialMasks;
  Hits hits = {};
};

void PrintTo(const WorkedCase& c, std::ostream* os) { *os << c.name; }

// A factorial line shows the formula, then the same formula with factorials worked out, then the
// value: (4! - 3!) / 2 + 1 becomes (24 - 6) / 2 + 1 = 10. The mask without any factorial is
// searched too and its hits count as factorial hits, so the 7 of Row4FactorialsOnly are the five
// plain lines plus two with 4!.
const WorkedCase kWorkedCases[] = {
    {.name = "Row4Plain",
     .item = 6,
     .year = "10",
     .boxes = kPlain,
     .tag = " : ",
     .lineCount = 5,
     .leading = {" :  4  +  3   +  2  + 1  = 10", " :  4  +  3   *  2  * 1  = 10",
                 " :  4  +  3   *  2  / 1  = 10", " :  4  *  3   -  2  * 1  = 10",
                 " :  4  *  3   -  2  / 1  = 10"},
     .candidates = 64,
     .placementsPerPass = 1,
     .factorialMasks = 1},
    {.name = "Row4FactorialsOnly",
     .item = 6,
     .year = "10",
     .boxes = kFactorials,
     .tag = " ! : ",
     .lineCount = 7,
     .leading = {" ! :  4  +  3   +  2  + 1  =  4  +  3   +  2  + 1  = 10",
                 " ! :  4  +  3   *  2  * 1  =  4  +  3   *  2  * 1  = 10",
                 " ! :  4  +  3   *  2  / 1  =  4  +  3   *  2  / 1  = 10",
                 " ! :  4  *  3   -  2  * 1  =  4  *  3   -  2  * 1  = 10",
                 " ! :  4  *  3   -  2  / 1  =  4  *  3   -  2  / 1  = 10",
                 " ! :  4! /  3   +  2  * 1  =  24 /  3   +  2  * 1  = 10",
                 " ! :  4! /  3   +  2  / 1  =  24 /  3   +  2  / 1  = 10"},
     .candidates = 256,
     .placementsPerPass = 1,
     .factorialMasks = 4,
     .hits = {.factorials = 7}},
    {.name = "Row4OnePair",
     .item = 6,
     .year = "10",
     .boxes = kOnePair,
     .tag = "  1() : ",
     .lineCount = 25,
     .leading = {"  1() : (4  +  3 ) +  2  + 1  = 10"},
     .last = "  1() :  4  * (3   /  2  + 1) = 10",
     .candidates = 384,
     .placementsPerPass = 6,
     .factorialMasks = 1,
     .hits = {.onePair = 25}},
    {.name = "Row4OnePairFactorials",
     .item = 6,
     .year = "10",
     .boxes = kOnePairFactorials,
     .tag = " !&1() : ",
     .lineCount = 36,
     .present = {" !&1() : (4! -  3!) /  2  + 1  = (24 -  6) /  2  + 1  = 10"},
     .candidates = 1536,
     .placementsPerPass = 6,
     .factorialMasks = 4,
     .hits = {.onePair = 36, .factorials = 36}},
    {.name = "Row4TwoPairs",
     .item = 6,
     .year = "10",
     .boxes = kTwoPairs,
     .tag = " 2() : ",
     .lineCount = 3,
     .leading = {" 2() : (4  +  3 ) + (2  + 1) = 10", " 2() : (4  *  3 ) - (2  * 1) = 10",
                 " 2() : (4  *  3 ) - (2  / 1) = 10"},
     .candidates = 64,
     .placementsPerPass = 1,
     .factorialMasks = 1,
     .hits = {.twoPairs = 3}},
    {.name = "Row4TwoPairsFactorials",
     .item = 6,
     .year = "10",
     .boxes = kTwoPairsFactorials,
     .tag = " !&2() : ",
     .lineCount = 8,
     .present = {" !&2() : (4! +  3!) / (2  + 1) = (24 +  6) / (2  + 1) = 10"},
     .candidates = 256,
     .placementsPerPass = 1,
     .factorialMasks = 4,
     .hits = {.twoPairs = 8, .factorials = 8}},
    // Three pairs need six numbers: the row of four builds nothing at all.
    {.name = "Row4ThreePairs",
     .item = 6,
     .year = "10",
     .boxes = kThreePairs,
     .tag = " 3() : ",
     .lineCount = 0,
     .candidates = 0,
     .placementsPerPass = 0,
     .factorialMasks = 1},
    {.name = "Row6ThreePairs",
     .item = 4,
     .year = "10",
     .boxes = kThreePairs,
     .tag = " 3() : ",
     .lineCount = 14,
     .leading = {" 3() : (6  +  5 ) + (4   -  3 ) - (2  * 1) = 10"},
     .candidates = 1024,
     .placementsPerPass = 1,
     .factorialMasks = 1,
     .hits = {.threePairs = 14}},
    // The present line is a true hit whose parser value is off by an ulp.
    {.name = "Row6ThreePairsFactorials",
     .item = 4,
     .year = "10",
     .boxes = kThreePairsFactorials,
     .tag = " !&3() : ",
     .lineCount = 65,
     .leading = {" !&3() : (6  +  5 ) + (4   -  3!) + (2  - 1) = (6  +  5 ) + (4   -  6) + (2  - 1)"
                 " = 10"},
     .present = {" !&3() : (6  /  5 ) * (4   +  3!) - (2  * 1) = (6  /  5 ) * (4   +  6) - (2  * 1)"
                 " = 10"},
     .candidates = 16384,
     .placementsPerPass = 1,
     .factorialMasks = 16,
     .hits = {.threePairs = 65, .factorials = 65}},
    // A zero divisor has no value, so it is never a hit, not even for 0.
    {.name = "Row4OnePairYear0",
     .item = 6,
     .year = "0",
     .boxes = kOnePair,
     .tag = "  1() : ",
     .lineCount = 7,
     .absent = {"  1() :  4  / (3   -  2  - 1) = 0"},
     .candidates = 384,
     .placementsPerPass = 6,
     .factorialMasks = 1,
     .hits = {.onePair = 7}},
};

class WorkedRun : public ::testing::TestWithParam<WorkedCase> {};

// A counter the run never set is read as zero, so cases without hits of a kind pass whether or not
// the run reports that zero.
void ExpectHits(const RecordingWindow& window, Counter counter, std::int64_t expected) {
  EXPECT_EQ(window.LastCounter(counter).value_or(0), expected) << CounterName(counter);
}

TEST_P(WorkedRun, FindsExactlyTheseHits) {
  const WorkedCase& c = GetParam();
  // With tolerance 0 the window is the year alone, so the different ranges for plain and other
  // arrangements play no part here.
  const auto window = RunRecorded(MakeRequest(c.item, c.year, "0", c.boxes));

  const std::vector<std::string>& all = window->Lines();
  // Header and closing line are the least a finished run appends. The assertion is fatal because
  // front and back below need a line to look at.
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all.front(), HeaderLine(c.item, c.year));
  EXPECT_EQ(all.back(), kClosingText);
  // EndRun has to be the very last call, after the closing line; a stopped run would end on a flag
  // check instead.
  EXPECT_EQ(window->Events().back(), kEndEvent);

  const std::vector<std::string> lines = window->HitLines();
  EXPECT_EQ(lines.size(), c.lineCount);
  for (const std::string& line : lines) EXPECT_TRUE(line.starts_with(c.tag)) << line;
  // The count check above does not abort the test, so the index is also bounded by the lines
  // actually found.
  for (std::size_t i = 0; i < c.leading.size() && i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], c.leading[i]) << "hit line " << i;
  }
  // An empty text means the case states no last line, and back must not be called on an empty
  // list.
  if (!c.last.empty() && !lines.empty()) {
    EXPECT_EQ(lines.back(), c.last);
  }
  for (const std::string& line : c.present) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << "missing: " << line;
  }
  for (const std::string& line : c.absent) {
    EXPECT_EQ(std::find(lines.begin(), lines.end(), line), lines.end()) << "false hit: " << line;
  }

  // Stricter than ExpectHits: the optional must hold a value, so Row4ThreePairs passes only if the
  // run really reports 0 candidates.
  EXPECT_EQ(window->LastCounter(Counter::Candidates), c.candidates);
  ExpectHits(*window, Counter::OnePairHits, c.hits.onePair);
  ExpectHits(*window, Counter::TwoPairHits, c.hits.twoPairs);
  ExpectHits(*window, Counter::ThreePairHits, c.hits.threePairs);
  ExpectHits(*window, Counter::FactorialHits, c.hits.factorials);

  // Every pass shows its placements and hands off its own progress.
  const std::int64_t passes = SignCodeCount(c.item);
  // The counter must be set once per pass even though its value stays the same, 64 times for the
  // row of four.
  const std::vector<std::int64_t> placements = window->CounterValues(Counter::Placements);
  EXPECT_EQ(placements, std::vector<std::int64_t>(passes, c.placementsPerPass));
  const auto& progress = window->Progress();
  // Fatal, since the loop below indexes one progress entry for each pass.
  ASSERT_EQ(static_cast<std::int64_t>(progress.size()), passes);
  // Candidates of one pass: 6 placements * 4 masks = 24 for Row4OnePairFactorials, and 0 for
  // Row4ThreePairs, whose passes must still report progress.
  const std::int64_t perPass = c.placementsPerPass * c.factorialMasks;
  for (std::int64_t pass = 0; pass < passes; ++pass) {
    // Progress is cumulative and in pass order: with 24 per pass the entries read 24, 48 and so on
    // up to 1536.
    EXPECT_EQ(progress[pass].first, (pass + 1) * perPass) << "pass " << pass;
    // The total is fixed from the first report and equals the last cumulative value, so a full run
    // ends at its total.
    EXPECT_EQ(progress[pass].second, perPass * passes) << "pass " << pass;
  }
}

INSTANTIATE_TEST_SUITE_P(Engine, WorkedRun, ::testing::ValuesIn(kWorkedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The plain arrangement may lie above the year, every other kind only below.
// The row of five reaches every value of both windows.
struct RangeCase {
  const char* name;
  OptionBoxes boxes;
  // Distinct values expected among the hits; how often each occurs is not checked.
  std::set<std::int64_t> values;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

// With year 10 and tolerance 2 the plain window is 10 to 12 and the others are 8 to 10. The year
// itself belongs to both.
const RangeCase kRangeCases[] = {
    {"Plain", kPlain, {10, 11, 12}},
    {"FactorialsOnly", kFactorials, {8, 9, 10}},
    {"OnePair", kOnePair, {8, 9, 10}},
    {"OnePairFactorials", kOnePairFactorials, {8, 9, 10}},
};

class ValueRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ValueRange, Year10Tolerance2) {
  // Item 5 is the row 5 .. 1.
  const auto window = RunRecorded(MakeRequest(5, "10", "2", GetParam().boxes));
  std::set<std::int64_t> values;
  for (const std::string& line : window->HitLines()) {
    // Takes the text after the last equals sign, because factorial lines have an earlier one
    // before the worked-out formula. The 3 skips the sign and its two blanks, so a line ending in
    // "= 10" yields 10.
    values.insert(std::stoll(line.substr(line.rfind(" = ") + 3)));
  }
  // Set equality works both ways: a value outside the window fails the case, and so does a window
  // value that no hit reaches.
  EXPECT_EQ(values, GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(Engine, ValueRange, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::engine_test
