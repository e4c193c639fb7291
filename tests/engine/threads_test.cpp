// SPDX-License-Identifier: MIT
// The window must see the same run whatever the number of threads.

#include "engine_run.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace morvane::engine_test {
namespace {

struct ThreadCase {
  const char* name;
  int item;
  OptionBoxes boxes;
  unsigned threads;
};

void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

const ThreadCase kThreadCases[] = {
    {"Row4PlainEightThreads", 6, {}, 8},
    {"Row4PlainZeroMeansOne", 6, {}, 0},
    {"Row6AllBoxesEightThreads",
     4,
     {.onePair = true, .twoPairs = true, .threePairs = true, .factorials = true},
     8},
};

class Threads : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(Threads, SameEventsAsOneThread) {
  const ThreadCase& c = GetParam();
  const RunRequest request = MakeRequest(c.item, "10", "2", c.boxes);
  const auto single = RunRecorded(request, 1);
  const auto many = RunRecorded(request, c.threads);
  ASSERT_EQ(single->Events().back(), kEndEvent);
  EXPECT_TRUE(SameSequence(many->Events(), single->Events()));
}

INSTANTIATE_TEST_SUITE_P(Engine, Threads, ::testing::ValuesIn(kThreadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The split engine works on ranges of sign codes; a range with too many
// hits goes sign code by sign code through the compiled pass, and so does a
// run with hits in a large share of its candidates. The window sees the same
// run either way, stopped or not, and the same as with the compiled pass
// itself.
struct EvaluatorCase {
  const char* name;
  int item;
  const char* year;
  const char* tolerance;
  unsigned threads;
  std::uint64_t mostHitsInFlight = kMostHitsInFlight;
  std::optional<std::int64_t> trueRunningAnswers = std::nullopt;
};

void PrintTo(const EvaluatorCase& c, std::ostream* os) { *os << c.name; }

// Row 8 for 2027 has 175, 53, 429 and 12 hits in its four ranges: with 100
// at most per range (1000 over the ten ranges that eight threads keep under
// way), the first and the third give up.
const EvaluatorCase kEvaluatorCases[] = {
    {"Row7Year2020ByRanges", 3, "2020", "0", 8},
    {"Row7Year100Tolerance3ByRanges", 3, "100", "3", 1},
    {"Row7YearZero", 3, "0", "0", 8},
    {"Row6WideWindowByTheCompiledPass", 4, "2020", "2020", 1},
    {"Row8TwoRangesGiveUp", 2, "2027", "0", 8, 1000},
    {"Row8StoppedInARangeThatGaveUp", 2, "2027", "0", 8, 1000, 3000},
    {"Row8StoppedInARangeThatHeld", 2, "2027", "0", 8, 1000, 6000},
    {"Row8StoppedOneThread", 2, "2027", "0", 1, 300, 9000},
};

class Evaluators : public ::testing::TestWithParam<EvaluatorCase> {};

TEST_P(Evaluators, SplitRunIsTheCompiledRun) {
  const EvaluatorCase& c = GetParam();
  const RunRequest request =
      MakeRequest(c.item, c.year, c.tolerance,
                  {.onePair = true, .twoPairs = true, .threePairs = true, .factorials = true});
  const auto split =
      RunRecorded(request, c.threads, c.trueRunningAnswers, Evaluator::Split, c.mostHitsInFlight);
  const auto compiled = RunRecorded(request, c.threads, c.trueRunningAnswers, Evaluator::Compiled);
  EXPECT_EQ(compiled->Events().back(),
            c.trueRunningAnswers ? RunningEvent(false) : std::string(kEndEvent));
  EXPECT_GT(compiled->Lines().size(), 10u);
  EXPECT_TRUE(SameSequence(split->Events(), compiled->Events()));
}

INSTANTIATE_TEST_SUITE_P(Engine, Evaluators, ::testing::ValuesIn(kEvaluatorCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::engine_test
