// SPDX-License-Identifier: MIT
// The window's pending updates on their own, without widgets: how the line
// limit is followed as lines arrive, what the window is woken for, and
// whose updates it takes.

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

// A start click on an empty list: the run it asks for.
RunNumber StartRun(PendingWindowUpdates& pending) {
  pending.StartRun(0);
  return pending.FollowedRun();
}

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
  const RunNumber run = StartRun(pending);
  EXPECT_TRUE(pending.AddLines(run, Block(0, 2)).wake);
  EXPECT_EQ(pending.AddLines(run, Block(2, 3)).pendingLines, 5u);
}

TEST(PendingWindowUpdatesTest, WakesForTheFirstUpdateAfterEachTakeAndKeepsLastValues) {
  PendingWindowUpdates pending;
  const RunNumber run = StartRun(pending);
  EXPECT_TRUE(pending.AddLine(run, "a").wake);
  const PendingWindowUpdates::Added second = pending.AddLine(run, "b");
  EXPECT_FALSE(second.wake);
  EXPECT_EQ(second.pendingLines, 2u);
  EXPECT_FALSE(pending.SetCounter(run, Counter::Candidates, 5));
  EXPECT_FALSE(pending.SetCounter(run, Counter::Candidates, 7));
  const PendingWindowUpdates::HandedOff handedOff = pending.HandOff(run, 100, 7);
  EXPECT_TRUE(handedOff.taken);
  EXPECT_FALSE(handedOff.wake);

  WindowUpdates updates = pending.Take(0);
  EXPECT_EQ(updates.lines.text, "a\nb");
  EXPECT_EQ(updates.counters[static_cast<std::size_t>(Counter::Candidates)], 7);
  EXPECT_FALSE(updates.counters[static_cast<std::size_t>(Counter::Placements)]);
  EXPECT_EQ(updates.totalVariants, 100);
  EXPECT_EQ(updates.evaluated, 7);

  // Each kind of update wakes the window when it is the first.
  EXPECT_TRUE(pending.SetCounter(run, Counter::Placements, 1));
  pending.Take(2);
  EXPECT_TRUE(pending.HandOff(run, 100, 9).wake);
  pending.Take(2);
  EXPECT_TRUE(pending.AddLine(run, "c").wake);
}

std::size_t Slot(Counter counter) { return static_cast<std::size_t>(counter); }

// A run past the line limit, the list having taken all of it.
RunNumber StartRunPastTheLimit(PendingWindowUpdates& pending) {
  const RunNumber run = StartRun(pending);
  for (std::size_t i = 0; i <= kListLineLimit; ++i) pending.AddLine(run, Line(i));
  pending.Take(0);
  return run;
}

TEST(RunFollowingTest, AfterAStopOnlyThePassUnderWayComes) {
  PendingWindowUpdates pending;
  const RunNumber run = StartRunPastTheLimit(pending);
  pending.AddLine(run, "before the stop");
  const WindowUpdates stop = pending.StopRun("stopped", kListLineLimit + 1);
  EXPECT_EQ(stop.lines.text, "before the stop\nstopped");
  EXPECT_FALSE(stop.lines.clearFirst);
  EXPECT_FALSE(pending.TakesHandOffs(run));

  // The rest of the pass under way, and its counters.
  EXPECT_TRUE(pending.AddLine(run, "rest of the pass").wake);
  pending.SetCounter(run, Counter::Candidates, 5);
  // Its hand-off is not taken, so it clears nothing; nor is the closing line.
  EXPECT_FALSE(pending.HandOff(run, 100, 5).taken);
  pending.AddClosingLine(run, "closing");
  EXPECT_FALSE(pending.EndRun(run)) << "the stop has turned the window idle";

  const WindowUpdates rest = pending.Take(kListLineLimit + 3);
  EXPECT_FALSE(rest.lines.clearFirst);
  EXPECT_EQ(rest.lines.text, "rest of the pass");
  EXPECT_EQ(rest.counters[Slot(Counter::Candidates)], 5);
  EXPECT_FALSE(rest.totalVariants);
}

TEST(RunFollowingTest, ARunStoppedBeforeItsHeaderShowsNothing) {
  PendingWindowUpdates pending;
  const RunNumber run = StartRun(pending);
  pending.SetCounter(run, Counter::SignCombinations, 64);
  EXPECT_EQ(pending.StopRun("stopped", 0).lines.text, "stopped");

  EXPECT_FALSE(pending.AddLine(run, "header").wake);
  EXPECT_FALSE(pending.AddLine(run, "hit").wake);
  EXPECT_FALSE(pending.SetCounter(run, Counter::Candidates, 5));
  EXPECT_FALSE(pending.HandOff(run, 100, 5).taken);
  const WindowUpdates after = pending.Take(1);
  EXPECT_EQ(after.lines.lineCount, 0u);
  EXPECT_FALSE(after.counters[Slot(Counter::Candidates)]);
  EXPECT_EQ(pending.Take(1).lines.lineCount, 0u);
}

TEST(RunFollowingTest, ALaterStartLeavesTheEarlierRunOnlyTheLinesOfItsPass) {
  PendingWindowUpdates pending;
  const RunNumber earlier = StartRunPastTheLimit(pending);
  pending.StopRun("stopped", kListLineLimit + 1);
  pending.SetCounter(earlier, Counter::OnePairHits, 3);
  // The start takes what was sent before it in the same step.
  const WindowUpdates start = pending.StartRun(kListLineLimit + 2);
  EXPECT_EQ(start.counters[Slot(Counter::OnePairHits)], 3);
  const RunNumber later = pending.FollowedRun();
  ASSERT_NE(later, earlier);

  pending.AddLine(earlier, "rest of the pass");
  EXPECT_FALSE(pending.SetCounter(earlier, Counter::OnePairHits, 4));
  EXPECT_FALSE(pending.HandOff(earlier, 100, 5).taken);
  EXPECT_FALSE(pending.TakesHandOffs(earlier));
  EXPECT_FALSE(pending.EndRun(earlier));
  EXPECT_TRUE(pending.TakesHandOffs(later));
  pending.AddLine(later, "header");
  // The later run's hand-off follows the line limit over both runs' lines.
  EXPECT_TRUE(pending.HandOff(later, 100, 1).taken);

  const WindowUpdates after = pending.Take(kListLineLimit + 2);
  EXPECT_TRUE(after.lines.clearFirst);
  EXPECT_EQ(after.lines.lineCount, 0u);
  EXPECT_FALSE(after.counters[Slot(Counter::OnePairHits)]);
  EXPECT_EQ(after.evaluated, 1);
}

TEST(RunFollowingTest, ARunWhoseClosingLineIsTakenEndsOnce) {
  PendingWindowUpdates pending;
  const RunNumber run = StartRun(pending);
  pending.AddLine(run, "header");
  EXPECT_TRUE(pending.HandOff(run, 1, 1).taken);
  pending.AddClosingLine(run, "closing");
  EXPECT_FALSE(pending.TakesHandOffs(run));
  // A stop or a close between the closing line and the end is too late.
  pending.CloseRun();
  EXPECT_TRUE(pending.EndRun(run));
  EXPECT_FALSE(pending.EndRun(run));
  EXPECT_EQ(pending.Take(0).lines.text, "header\nclosing");
}

TEST(RunFollowingTest, ACompleteRunEndsNoLaterRun) {
  PendingWindowUpdates pending;
  const RunNumber run = StartRun(pending);
  pending.AddLine(run, "header");
  pending.AddClosingLine(run, "closing");
  // The user stopped it after its closing line, and started anew.
  pending.StopRun("stopped", 0);
  pending.StartRun(3);
  EXPECT_FALSE(pending.EndRun(run));
  EXPECT_TRUE(pending.TakesHandOffs(pending.FollowedRun()));
}

TEST(RunFollowingTest, EmptyingTheListDropsWhatIsPendingInTheSameStep) {
  PendingWindowUpdates pending;
  const RunNumber run = StartRun(pending);
  pending.AddLine(run, "header");
  pending.AddLine(run, "hit");
  const WindowUpdates cleared = pending.ClearList(5);
  EXPECT_TRUE(cleared.lines.clearFirst);
  EXPECT_EQ(cleared.lines.lineCount, 0u);
  pending.AddLine(run, "later hit");
  EXPECT_TRUE(pending.HandOff(run, 1, 1).taken);
  const WindowUpdates after = pending.Take(0);
  EXPECT_FALSE(after.lines.clearFirst);
  EXPECT_EQ(after.lines.text, "later hit");
}

}  // namespace
}  // namespace morvane
