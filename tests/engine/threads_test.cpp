// SPDX-License-Identifier: MIT
// The window must see the same run whatever the number of threads.

#include "engine_run.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace morvane::engine_test
