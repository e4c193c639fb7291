// SPDX-License-Identifier: MIT
// A run that wants counts gets them from the passes, not from lines: its
// tally, the hits left out by --essential-brackets and its counters must be
// those read back from the same run's lines, by every engine, also when it
// is stopped.
#include "search/search_run.hpp"
#include "tests/support/candidate_spaces.hpp"
#include "tests/support/compared_engines.hpp"
#include "tests/support/line_views.hpp"
#include "tests/support/recording_window.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace morvane {
namespace {

using test_support::CandidateSpace;

// Hits by kind of line (LineKind::Index) and value.
using Tally = std::map<std::pair<int, std::int64_t>, std::int64_t>;

struct Counted {
  Tally tally;
  std::array<std::int64_t, 4> leftOut{};
  std::array<std::int64_t, kCounterCount> counters{};

  friend bool operator==(const Counted&, const Counted&) = default;
};

// Tallies what the run hands it: counts as they come, lines through the
// terminal's tally view, --essential-brackets or not.
class TallyWindow final : public test_support::AnsweringWindow {
 public:
  TallyWindow(RunRequest request, bool essentialBrackets)
      : AnsweringWindow(std::move(request)),
        choice_{OutputFormat::Lines, essentialBrackets, true},
        reader_(this->request().rowItem) {}

  void SetCounter(Counter counter, std::int64_t value) override {
    counted_.counters[static_cast<std::size_t>(counter)] = value;
  }
  void AppendHits(const HitLines& hits, HitCounts& counts) override {
    EXPECT_FALSE(request().countsOnly) << "lines for a run that wants counts";
    ViewedLines viewed;
    ViewLines(hits.Text(), choice_, reader_, viewed);
    for (const auto& [kind, value] : viewed.tallied) ++counted_.tally[{kind.Index(), value}];
    for (std::size_t pairs = 0; pairs < 4; ++pairs)
      counted_.leftOut[pairs] += viewed.leftOut[pairs];
    SetRaisedCounters(*this, hits, counts);
  }
  void AppendCounts(const PassCounts& counted, HitCounts& counts) override {
    EXPECT_TRUE(request().countsOnly) << "counts for a run that wants lines";
    for (const PassCounts::Entry& entry : counted.entries())
      counted_.tally[{entry.kind, entry.value}] += entry.count;
    for (std::size_t pairs = 0; pairs < 4; ++pairs)
      counted_.leftOut[pairs] += counted.leftOut()[pairs];
    SetRaisedCounters(*this, counted, counts);
  }

  // IsRunning answers true this many times, then false.
  void StopAfterRunningChecks(std::int64_t checks) { runningChecksLeft_ = checks; }
  bool IsRunning() override { return runningChecksLeft_-- > 0; }

  const Counted& counted() const { return counted_; }

 private:
  const ViewChoice choice_;
  const ArrangementReader reader_;
  Counted counted_;
  std::int64_t runningChecksLeft_ = std::numeric_limits<std::int64_t>::max();
};

RunRequest RequestFor(const CandidateSpace& space, bool countsOnly, bool essentialBrackets) {
  RunRequest request = test_support::RequestOf(space);
  request.countsOnly = countsOnly;
  request.essentialBracketsOnly = essentialBrackets;
  return request;
}

class CountedTally : public ::testing::TestWithParam<CandidateSpace> {};

TEST_P(CountedTally, IsTheTallyOfTheLines) {
  for (const bool essential : {false, true}) {
    TallyWindow lines(RequestFor(GetParam(), false, essential), essential);
    RunSearch(lines, 2, Evaluator::Split);
    for (const test_support::ComparedEngine& engine : test_support::kComparedEngines) {
      if (!engine.Takes(GetParam())) continue;
      TallyWindow counts(RequestFor(GetParam(), true, essential), essential);
      RunSearch(counts, 2, engine.evaluator, engine.mostHitsInFlight);
      EXPECT_TRUE(counts.counted() == lines.counted())
          << engine.name << (essential ? ", essential brackets" : "");
    }
  }
}

// A run stopped amid a range counted whole, or amid passes counted together
// (the counts come with the last pass), counts the passes it applied anew:
// the same tally as the lines of those passes, wherever the stop comes.
TEST(CountedTallyStopped, IsTheTallyOfTheLinesApplied) {
  const CandidateSpace space{3, 15, {"Hundred3", 100, 3}};  // row 7, every box
  for (const bool essential : {false, true}) {
    for (const std::int64_t checks : {100, 255, 256, 700, 2049, 4095}) {
      TallyWindow lines(RequestFor(space, false, essential), essential);
      lines.StopAfterRunningChecks(checks);
      RunSearch(lines, 2, Evaluator::Split);
      EXPECT_FALSE(lines.counted().tally.empty()) << checks;
      for (const test_support::ComparedEngine& engine : test_support::kComparedEngines) {
        if (!engine.Takes(space)) continue;
        TallyWindow counts(RequestFor(space, true, essential), essential);
        counts.StopAfterRunningChecks(checks);
        RunSearch(counts, 2, engine.evaluator, engine.mostHitsInFlight);
        EXPECT_TRUE(counts.counted() == lines.counted())
            << engine.name << ", stopped after " << checks << " passes"
            << (essential ? ", essential brackets" : "");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryComparedSpace, CountedTally,
                         ::testing::ValuesIn(test_support::ComparedSpaces()),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
}  // namespace morvane
