// SPDX-License-Identifier: MIT
// What a run tells the window besides its hits: the header, the counters,
// corrected inputs, and how it ends or stops.

#include "engine_run.hpp"
#include "exact_oracle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace morvane::engine_test {
namespace {

constexpr OptionBoxes kPlain{};
constexpr OptionBoxes kFactorials{.factorials = true};
constexpr OptionBoxes kAllBoxes{
    .onePair = true, .twoPairs = true, .threePairs = true, .factorials = true};

std::ptrdiff_t IndexOf(const std::vector<std::string>& events, const std::string& event) {
  const auto found = std::find(events.begin(), events.end(), event);
  return found == events.end() ? -1 : found - events.begin();
}

// Runs that stop at their first flag check: enough to see what a run
// announces before its first pass and what one pass shows.
struct FirstPassCase {
  const char* name;
  int item;
  OptionBoxes boxes;
  std::int64_t signCombinations;
  std::int64_t factorialCombinations;
  std::int64_t placements;  // also the pass's candidates when factorials are off
};

void PrintTo(const FirstPassCase& c, std::ostream* os) { *os << c.name; }

const FirstPassCase kFirstPassCases[] = {
    {"Row4Plain", 6, kPlain, 64, 1, 1},
    {"Row4Factorials", 6, kFactorials, 64, 4, 1},
    {"Row9Plain", 1, kPlain, 65536, 1, 1},
    {"Row9Factorials", 1, kFactorials, 65536, 128, 1},
    {"Row10Factorials", 0, kFactorials, 262144, 256, 1},
    {"Row4OnePair", 6, {.onePair = true}, 64, 1, 6},
    {"Row4TwoPairs", 6, {.twoPairs = true}, 64, 1, 1},
    {"Row4OneAndTwoPairs", 6, {.onePair = true, .twoPairs = true}, 64, 1, 7},
    {"Row6ThreePairs", 4, {.threePairs = true}, 1024, 1, 1},
    {"Row7ThreePairs", 3, {.threePairs = true}, 4096, 1, 7},
    {"Row10OnePair", 0, {.onePair = true}, 262144, 1, 45},
    {"Row10TwoPairs", 0, {.twoPairs = true}, 262144, 1, 210},
    {"Row10OneAndTwoPairs", 0, {.onePair = true, .twoPairs = true}, 262144, 1, 255},
    {"Row10AllBrackets",
     0,
     {.onePair = true, .twoPairs = true, .threePairs = true},
     262144,
     1,
     465},
};

class FirstPass : public ::testing::TestWithParam<FirstPassCase> {};

TEST_P(FirstPass, AnnouncesTheRunAndCountsOnePass) {
  const FirstPassCase& c = GetParam();
  const auto window = RunRecorded(MakeRequest(c.item, "2020", "0", c.boxes), kManyThreads, 0);
  const std::vector<std::string>& events = window->Events();

  const std::string header = LineEvent(HeaderLine(c.item, "2020"));
  const std::ptrdiff_t headerAt = IndexOf(events, header);
  const std::ptrdiff_t signsAt =
      IndexOf(events, CounterEvent(Counter::SignCombinations, c.signCombinations));
  const std::ptrdiff_t factorialsAt =
      IndexOf(events, CounterEvent(Counter::FactorialCombinations, c.factorialCombinations));
  ASSERT_GE(headerAt, 0) << "no header line " << header;
  EXPECT_GE(signsAt, 0);
  EXPECT_GE(factorialsAt, 0);
  EXPECT_LT(signsAt, headerAt);
  EXPECT_LT(factorialsAt, headerAt);
  EXPECT_EQ(window->CounterValues(Counter::SignCombinations),
            std::vector<std::int64_t>{c.signCombinations});
  EXPECT_EQ(window->CounterValues(Counter::FactorialCombinations),
            std::vector<std::int64_t>{c.factorialCombinations});

  EXPECT_EQ(window->CounterValues(Counter::Placements), std::vector<std::int64_t>{c.placements});
  const std::int64_t masks = c.boxes.factorials ? c.factorialCombinations : 1;
  EXPECT_EQ(window->CounterValues(Counter::Candidates),
            std::vector<std::int64_t>{c.placements * masks});
  EXPECT_EQ(events.back(), RunningEvent(false));
}

INSTANTIATE_TEST_SUITE_P(Engine, FirstPass, ::testing::ValuesIn(kFirstPassCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten numbers, every box: 465 placements x 4^9 sign codes x 256 masks is
// far past 2^31, and the progress total must say so.
TEST(EngineProgress, TotalPastThirtyTwoBits) {
  const auto window = RunRecorded(MakeRequest(0, "2020", "0", kAllBoxes), kManyThreads, 1);
  using Progress = std::vector<std::pair<std::int64_t, std::int64_t>>;
  EXPECT_EQ(window->Progress(), (Progress{{465 * 256, std::int64_t{465} * 262144 * 256}}));
}

// What the two edits hold, what the run writes back into them (nothing when
// the text is fine) and the inputs a clean edit would have had.
struct InputCase {
  const char* name;
  const char* year;
  const char* tolerance;
  std::optional<std::string> yearWrittenBack;
  std::optional<std::string> toleranceWrittenBack;
  const char* cleanYear;
  const char* cleanTolerance;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

const InputCase kInputCases[] = {
    {"YearAboveCap", "2021", "0", "2020", std::nullopt, "2020", "0"},
    {"NegativeYear", "-5", "0", "5", std::nullopt, "5", "0"},
    // The cap is tested before the sign, so this ends above it.
    {"NegativeYearBelowMinusCap", "-3000", "0", "3000", std::nullopt, "3000", "0"},
    {"LettersForYear", "abc", "0", "2020", std::nullopt, "2020", "0"},
    {"EmptyYear", "", "0", "2020", std::nullopt, "2020", "0"},
    {"YearWithTrailingBlank", "2020 ", "0", "2020", std::nullopt, "2020", "0"},
    {"HexadecimalYear", "0x10", "0", "2020", std::nullopt, "2020", "0"},
    {"YearPast32Bits", "2147483648", "0", "2020", std::nullopt, "2020", "0"},
    {"YearWithLeadingBlanksAndPlus", "  +10", "0", std::nullopt, std::nullopt, "10", "0"},
    {"NegativeTolerance", "10", "-7", std::nullopt, "7", "10", "7"},
    {"LetterForTolerance", "10", "x", std::nullopt, "0", "10", "0"},
    {"EmptyTolerance", "10", "", std::nullopt, "0", "10", "0"},
    {"BothCorrected", "-12", "-3", "12", "3", "12", "3"},
};

class InputCorrection : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputCorrection, ReachesTheWindowAndTheSearch) {
  const InputCase& c = GetParam();
  const auto window = RunRecorded(MakeRequest(6, c.year, c.tolerance, kPlain));
  const std::vector<std::string>& events = window->Events();
  const std::ptrdiff_t headerAt = IndexOf(events, LineEvent(HeaderLine(6, c.cleanYear)));
  ASSERT_GE(headerAt, 0) << "header should name the year " << c.cleanYear;

  const auto writes = [&](const char* prefix) {
    std::vector<std::string> texts;
    for (std::ptrdiff_t i = 0; i < std::ssize(events); ++i) {
      if (events[i].starts_with(prefix)) {
        EXPECT_LT(i, headerAt) << "inputs are corrected before the header";
        texts.push_back(events[i].substr(std::string(prefix).size()));
      }
    }
    return texts;
  };
  const auto expected = [](const std::optional<std::string>& text) {
    return text ? std::vector<std::string>{*text} : std::vector<std::string>{};
  };
  EXPECT_EQ(writes("year text "), expected(c.yearWrittenBack));
  EXPECT_EQ(writes("tolerance text "), expected(c.toleranceWrittenBack));

  const auto clean = RunRecorded(MakeRequest(6, c.cleanYear, c.cleanTolerance, kPlain));
  EXPECT_EQ(window->HitLines(), clean->HitLines()) << "the corrected values are the ones searched";
}

INSTANTIATE_TEST_SUITE_P(Engine, InputCorrection, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Once the flag reads false after a pass, the run returns: no hand-off of
// that pass, no closing line, no EndRun, nothing of a later pass, even when
// later passes were computed ahead on other threads.
struct StopCase {
  const char* name;
  int item;
  OptionBoxes boxes;
  std::int64_t trueAnswers;
  unsigned threads;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase kStopCases[] = {
    {"Row4PlainAtFirstCheck", 6, kPlain, 0, kManyThreads},
    {"Row4PlainAtLastPass", 6, kPlain, 63, kManyThreads},
    {"Row6AllBoxesMidRunOneThread", 4, kAllBoxes, 100, 1},
    {"Row6AllBoxesMidRun", 4, kAllBoxes, 100, kManyThreads},
};

class Stop : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stop, EndsRightAfterThePassThatSawTheFlag) {
  const StopCase& c = GetParam();
  const auto window =
      RunRecorded(MakeRequest(c.item, "10", "0", c.boxes), c.threads, c.trueAnswers);
  const Prediction expected = PredictRun({.firstNumber = 10 - c.item,
                                          .boxes = c.boxes,
                                          .target = 10,
                                          .tolerance = 0,
                                          .trueRunningAnswers = c.trueAnswers});

  EXPECT_TRUE(SameSequence(EventsAfterHeader(*window), expected.events));
  EXPECT_EQ(window->Events().back(), RunningEvent(false));
  EXPECT_EQ(std::ssize(window->CounterValues(Counter::Placements)), c.trueAnswers + 1);
  EXPECT_EQ(std::ssize(window->Progress()), c.trueAnswers);
  EXPECT_EQ(std::count(window->Lines().begin(), window->Lines().end(), std::string(kClosingText)),
            0);
}

// A hand-off that the window does not take (a stop came after the flag
// test) ends the run as the flag would have: nothing of a later pass, no
// closing line, no EndRun.
TEST_P(Stop, EndsRightAfterAHandOffNotTaken) {
  const StopCase& c = GetParam();
  const RunRequest request = MakeRequest(c.item, "10", "0", c.boxes);
  const auto byFlag = RunRecorded(request, c.threads, c.trueAnswers);
  auto refusing = std::make_unique<RecordingWindow>(request);
  refusing->RefuseHandOffsAfter(c.trueAnswers);
  RunSearch(*refusing, c.threads);

  std::vector<std::string> expected = byFlag->Events();
  ASSERT_EQ(expected.back(), RunningEvent(false));
  expected.back() = RunningEvent(true);
  const auto [evaluated, total] = refusing->Progress().back();
  expected.push_back(ProgressEvent(evaluated, total) + " refused");
  EXPECT_TRUE(SameSequence(refusing->Events(), expected));
  EXPECT_EQ(refusing->OverlappingCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engine, Stop, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::engine_test
