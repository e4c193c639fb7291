// SPDX-License-Identifier: MIT
// The window's pending updates on their own, without widgets: how the line
// limit is followed as lines arrive, and what the window is woken for.

#include "ui/window_updates.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

struct Step {
  enum Kind { kLines, kHandOff, kUserClears, kTake } kind;
  // Lines added, or at a take the lines the list holds then: other than the
  // last take left it when the user has typed or deleted lines meanwhile.
  std::size_t n = 0;
};
constexpr Step Lines(std::size_t n) { return {Step::kLines, n}; }
constexpr Step HandOff() { return {Step::kHandOff}; }
constexpr Step UserClears() { return {Step::kUserClears}; }
constexpr Step Take(std::size_t listLinesNow) { return {Step::kTake, listLinesNow}; }

struct LimitCase {
  const char* name;
  std::vector<Step> steps;  // then a last take, whose batch is checked
  bool clearFirst;
  std::size_t firstKept, endKept;  // lines are numbered as added, from 0
  std::size_t listLinesAfter;      // the count followed after the last take
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

std::string Line(std::size_t number) { return "line " + std::to_string(number); }

class LineLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LineLimitTest, KeepsWhatTheListWouldHold) {
  const LimitCase& c = GetParam();
  ListLines lines;
  std::size_t added = 0;
  std::size_t listNow = 0;  // what the list holds after the last take
  for (const Step& step : c.steps) {
    switch (step.kind) {
      case Step::kLines:
        for (std::size_t i = 0; i < step.n; ++i) lines.Add(Line(added++));
        break;
      case Step::kHandOff:
        lines.HandOff();
        break;
      case Step::kUserClears:
        lines.Clear();
        break;
      case Step::kTake: {
        // The list takes the batch as the window applies it.
        const ListLines::Batch taken = lines.Take(step.n);
        listNow = (taken.clearFirst ? 0 : step.n) + taken.lineCount;
        break;
      }
    }
  }
  const ListLines::Batch batch = lines.Take(listNow);

  std::string expected;
  for (std::size_t i = c.firstKept; i < c.endKept; ++i) {
    if (i > c.firstKept) expected += '\n';
    expected += Line(i);
  }
  EXPECT_EQ(batch.clearFirst, c.clearFirst);
  EXPECT_EQ(batch.lineCount, c.endKept - c.firstKept);
  EXPECT_EQ(batch.text, expected);
  EXPECT_EQ(lines.listLines(), c.listLinesAfter);
  EXPECT_TRUE(lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineLimitTest,
    ::testing::Values(
        LimitCase{
            "at_the_limit_nothing_is_cleared", {Lines(10000), HandOff()}, false, 0, 10000, 10000},
        LimitCase{
            "past_the_limit_everything_pending_goes", {Lines(10001), HandOff()}, true, 0, 0, 0},
        LimitCase{"lines_after_a_clearing_stay",
                  {Lines(10001), HandOff(), Lines(3)},
                  true,
                  10001,
                  10004,
                  3},
        LimitCase{"only_the_last_clearing_counts",
                  {Lines(10001), HandOff(), Lines(10001), HandOff(), Lines(5), HandOff()},
                  true,
                  20002,
                  20007,
                  5},
        // A stopped pass is never handed off: all its lines stay.
        LimitCase{"a_pass_past_the_limit_stays_until_its_hand_off",
                  {Lines(10005)},
                  false,
                  0,
                  10005,
                  10005},
        LimitCase{"count_starts_from_the_list_at_the_last_take",
                  {Take(9999), Lines(2), HandOff()},
                  true,
                  0,
                  0,
                  0},
        LimitCase{"count_starts_from_the_list_at_the_last_take_one_short",
                  {Take(9998), Lines(2), HandOff()},
                  false,
                  0,
                  2,
                  10000},
        LimitCase{"lines_taken_earlier_count_too",
                  {Lines(6000), Take(0), Lines(4001), HandOff()},
                  true,
                  0,
                  0,
                  0},
        LimitCase{"the_user_empties_the_list",
                  {Take(500), Lines(3), UserClears(), Lines(2), HandOff()},
                  true,
                  3,
                  5,
                  2},
        // 9500 lines after the second take; the user then types 600 more,
        // which the third take sees: only the hand-off after it clears.
        LimitCase{"the_users_own_lines_count_from_the_next_take",
                  {Take(9000), Lines(500), Take(9000), Lines(1), HandOff(), Take(10100), Lines(1),
                   HandOff()},
                  true,
                  0,
                  0,
                  0}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

HitLines Block(std::size_t first, std::size_t count) {
  HitLines block;
  for (std::size_t i = first; i < first + count; ++i) block.Append(Line(i), kOnePairHit);
  return block;
}

// A pass's lines as one block are what they are one by one: joined to the
// lines before them, and counted against the limit at the hand-off.
TEST(ListLinesTest, BlocksCountAsTheirLines) {
  ListLines lines;
  lines.Add(Line(0));
  lines.Add(Block(1, 3));
  lines.Add(HitLines{});
  lines.Add(Line(4));
  ListLines::Batch batch = lines.Take(0);
  EXPECT_FALSE(batch.clearFirst);
  EXPECT_EQ(batch.text, "line 0\nline 1\nline 2\nline 3\nline 4");
  EXPECT_EQ(batch.lineCount, 5u);

  lines.Add(Block(5, 9995));
  lines.HandOff();
  EXPECT_EQ(lines.listLines(), 10000u) << "at the limit nothing is cleared";
  lines.Add(Block(10000, 2));
  lines.HandOff();
  lines.Add(Block(10002, 2));
  batch = lines.Take(5);
  EXPECT_TRUE(batch.clearFirst);
  EXPECT_EQ(batch.text, "line 10002\nline 10003");
  EXPECT_EQ(lines.listLines(), 2u);

  PendingWindowUpdates pending;
  EXPECT_TRUE(pending.AddLines(Block(0, 2)).firstUpdate);
  EXPECT_EQ(pending.AddLines(Block(2, 3)).pendingLines, 5u);
}

TEST(PendingWindowUpdatesTest, WakesForTheFirstUpdateAfterEachTakeAndKeepsLastValues) {
  PendingWindowUpdates pending;
  EXPECT_TRUE(pending.AddLine("a").firstUpdate);
  const PendingWindowUpdates::Added second = pending.AddLine("b");
  EXPECT_FALSE(second.firstUpdate);
  EXPECT_EQ(second.pendingLines, 2u);
  EXPECT_FALSE(pending.SetCounter(morvane::Counter::Candidates, 5));
  EXPECT_FALSE(pending.SetCounter(morvane::Counter::Candidates, 7));
  EXPECT_FALSE(pending.HandOff(100, 7));

  WindowUpdates updates = pending.Take(0);
  EXPECT_EQ(updates.lines.text, "a\nb");
  EXPECT_EQ(updates.counters[static_cast<std::size_t>(morvane::Counter::Candidates)], 7);
  EXPECT_FALSE(updates.counters[static_cast<std::size_t>(morvane::Counter::Placements)]);
  EXPECT_EQ(updates.totalVariants, 100);
  EXPECT_EQ(updates.evaluated, 7);

  // Each kind of update wakes the window when it is the first.
  EXPECT_TRUE(pending.SetCounter(morvane::Counter::Placements, 1));
  pending.Take(2);
  EXPECT_TRUE(pending.HandOff(100, 9));
  pending.Take(2);
  EXPECT_TRUE(pending.ClearList());
  updates = pending.Take(2);
  EXPECT_TRUE(updates.lines.clearFirst);
  EXPECT_FALSE(updates.totalVariants);
  EXPECT_TRUE(pending.AddLine("c").firstUpdate);
}

}  // namespace
}  // namespace morvane
