// SPDX-License-Identifier: MIT
// Every engine's decided hits make the views that the same run's lines make:
// the lines themselves byte for byte, every format and filter, the counters.
#include "search/search_run.hpp"
#include "tests/support/candidate_spaces.hpp"
#include "tests/support/compared_engines.hpp"
#include "tests/support/line_views.hpp"
#include "tests/support/recording_window.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {
namespace {

using test_support::CandidateSpace;

// Keeps what the run hands it: hit lines, or decided hits.
class KeepingWindow final : public test_support::AnsweringWindow {
 public:
  using AnsweringWindow::AnsweringWindow;

  // Assigned, not added, so counters() gives the last value set for each counter.
  void SetCounter(Counter counter, std::int64_t value) override {
    counters_[static_cast<std::size_t>(counter)] = value;
  }
  // Text from successive calls is joined in arrival order, because the test compares views made
  // from it byte for byte. The expectation catches a run that answers with the wrong kind of hits,
  // yet lets it go on.
  void AppendHits(const HitLines& hits, HitCounts& counts) override {
    EXPECT_FALSE(request().decidedHits) << "lines for a run that wants decided hits";
    lines_.append(hits.Text());
    SetRaisedCounters(*this, hits, counts);
  }
  // Copies the hits out, since the window needs them after the run has ended, and keeps the order
  // in which the passes came.
  void AppendDecided(const PassOutcome& pass, HitCounts& counts) override {
    EXPECT_TRUE(request().decidedHits) << "decided hits for a run that wants lines";
    decided_.insert(decided_.end(), pass.decided.begin(), pass.decided.end());
    SetRaisedCounters(*this, pass.decided, counts);
  }

  const std::string& lines() const { return lines_; }
  const std::vector<DecidedHit>& decided() const { return decided_; }
  const std::array<std::int64_t, kCounterCount>& counters() const { return counters_; }

 private:
  std::string lines_;
  std::vector<DecidedHit> decided_;
  // Starts at zero, so a counter that neither run sets compares equal.
  std::array<std::int64_t, kCounterCount> counters_{};
};

struct Choice {
  const char* name;
  ViewChoice choice;
};
// The fields of each choice are the format, whether hits with superfluous brackets are left out,
// and whether hits are tallied instead of written. With the tally the text stays empty, so that
// choice is decided by leftOut and tallied.
constexpr Choice kChoices[] = {
    {"lines", {OutputFormat::Lines, false, false}},
    {"essential lines", {OutputFormat::Lines, true, false}},
    {"expressions", {OutputFormat::Expressions, false, false}},
    {"essential json", {OutputFormat::Json, true, false}},
    {"essential tally", {OutputFormat::Lines, true, true}},
};

RunRequest RequestFor(const CandidateSpace& space, bool decidedHits) {
  RunRequest request = test_support::RequestOf(space);
  request.decidedHits = decidedHits;
  return request;
}

// The tallied entries are compared as a sequence, so the same hits in another order count as a
// difference.
bool operator==(const ViewedLines& a, const ViewedLines& b) {
  return a.text == b.text && a.leftOut == b.leftOut && a.tallied == b.tallied;
}

class DecidedViews : public ::testing::TestWithParam<CandidateSpace> {};

// One run of the Split evaluator gives the reference lines. Each engine that takes the space then
// repeats the run with decided hits, and both results go through every choice.
TEST_P(DecidedViews, AreTheViewsOfTheLines) {
  const CandidateSpace& space = GetParam();
  KeepingWindow lines(RequestFor(space, false));
  RunSearch(lines, 2, Evaluator::Split);
  RunSettings run = space.Run();
  run.wholeRange = kFullWholeRange;
  const ArrangementReader reader(space.item);
  for (const test_support::ComparedEngine& engine : test_support::kComparedEngines) {
    // An engine that does not take this space is passed over without a failure.
    if (!engine.Takes(space)) continue;
    KeepingWindow decided(RequestFor(space, true));
    RunSearch(decided, 2, engine.evaluator, engine.mostHitsInFlight);
    EXPECT_EQ(decided.counters(), lines.counters()) << engine.name;
    for (const Choice& c : kChoices) {
      // Both results start empty for each choice, so nothing from the previous view can reach this
      // comparison.
      ViewedLines fromLines;
      ViewLines(lines.lines(), c.choice, reader, fromLines);
      ViewedLines fromDecided;
      ViewDecided(decided.decided(), c.choice, run, fromDecided);
      EXPECT_TRUE(fromDecided == fromLines) << engine.name << ", " << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryComparedSpace, DecidedViews,
                         ::testing::ValuesIn(test_support::ComparedSpaces()),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
}  // namespace morvane
