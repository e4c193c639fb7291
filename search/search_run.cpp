// SPDX-License-Identifier: MIT
#include "search/search_run.hpp"

#include "platform/text_conversions.hpp"
#include "search/counted_passes.hpp"
#include "search/parallel/made_ahead.hpp"
#include "search/parallel/ordered_pipeline.hpp"
#include "search/parallel/side_by_side.hpp"
#include "search/parallel/thread_limit.hpp"
#include "search/run_inputs.hpp"
#include "search/run_settings.hpp"
#include "search/split/split_engine.hpp"
#include "search/variant_pass.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace morvane {
namespace {

// Passes computed ahead per thread: enough to keep every thread busy while
// the outcomes wait for their turn, few enough to keep memory small.
constexpr unsigned kPassesInFlightPerThread = 4;
constexpr unsigned kRangesAhead = 2;
// Ranges per thread that a run asks of the split engine, so that the last
// ones do not leave threads idle; more ranges cost more shared work.
constexpr unsigned kRangesPerThread = 4;
// Sign codes of a range whose lines are written at once, before they are
// applied: many, for the threads that write them to share, yet few enough
// hits, since four stretches wait written at once and the lines of a pass
// take room for the longest ones.
constexpr std::uint32_t kMostSignCodesPerStretch = 256;
constexpr std::uint32_t kFewestSignCodesPerStretch = 64;
constexpr std::size_t kHitsPerStretch = 4096;
constexpr std::size_t kStretchesAtOnce = 4;

std::uint32_t SignCodesPerStretch(std::size_t hits, std::uint32_t codes, unsigned threads) {
  // Alone, a thread writes every stretch itself: the fewest keep their
  // lines in its cache (row 10 every box 2020 +- 100 took 1.4 % longer on
  // 256 sign codes).
  if (threads == 1) return kFewestSignCodesPerStretch;
  std::uint32_t stretch = kMostSignCodesPerStretch;
  while (stretch > kFewestSignCodesPerStretch && hits * stretch > kHitsPerStretch * codes)
    stretch /= 2;
  return stretch;
}

// Applies the outcomes of the passes to the window, in sign-code order.
class OutcomeApplier {
 public:
  OutcomeApplier(SearchWindow& window, const RunSettings& run) : window_(window), run_(run) {}

  // Returns false once the run is no longer wanted: the window said so, or
  // did not take the hand-off.
  bool Apply(const PassOutcome& outcome) {
    if (!outcome.hits.empty()) window_.AppendHits(outcome.hits, hitCounts_);
    if (!outcome.counts.empty()) window_.AppendCounts(outcome.counts, hitCounts_);
    if (!outcome.decided.empty()) window_.AppendDecided(outcome, hitCounts_);
    candidates_ += static_cast<std::int64_t>(outcome.candidates);
    window_.SetCounter(Counter::Candidates, candidates_);
    window_.SetCounter(Counter::Placements, outcome.placements);
    const std::int64_t totalVariants =
        std::int64_t{outcome.placements} * run_.signCodeCount * run_.factorialMaskCount;
    if (!window_.IsRunning()) return false;
    return window_.ReportProgress(totalVariants, candidates_);
  }
  // Hits counted after their passes were applied.
  void AddCounts(const PassCounts& counts) {
    if (!counts.empty()) window_.AppendCounts(counts, hitCounts_);
  }

 private:
  SearchWindow& window_;
  const RunSettings& run_;
  std::int64_t candidates_ = 0;
  HitCounts hitCounts_;
};

// Reads the request, corrects the inputs in their edits and announces the run.
RunSettings BeginRun(SearchWindow& window, const RunRequest& request, Evaluator evaluator) {
  RunSettings run = MakeRunSettings(request.rowItem, 0, 0, request.options);
  run.evaluator = evaluator;
  run.countsOnly = request.countsOnly;
  run.essentialBracketsOnly = request.countsOnly && request.essentialBracketsOnly;
  run.decidedHits = !request.countsOnly && request.decidedHits;
  if (request.exactTarget) {
    run.targetYear = request.exactTarget->year;
    run.tolerance = request.exactTarget->tolerance;
    run.wholeRange = kFullWholeRange;
  } else {
    const CorrectedInput year = ReadTargetYear(request.yearText);
    if (year.correctedText) window.SetYearText(*year.correctedText);
    const CorrectedInput tolerance = ReadTolerance(request.toleranceText);
    if (tolerance.correctedText) window.SetToleranceText(*tolerance.correctedText);
    run.targetYear = year.value;
    run.tolerance = tolerance.value;
  }

  window.SetCounter(Counter::SignCombinations, run.signCodeCount);
  window.SetCounter(Counter::FactorialCombinations, run.factorialMaskCount);
  window.AppendLine(HeaderLine(request.rowLabel, run.targetYear));
  return run;
}

}  // namespace

RangePlan PlanRanges(unsigned threadCount, std::uint64_t mostHitsInFlight) {
  RangePlan plan;
  // A range is many passes: a few more ranges than threads keep them busy.
  plan.rangesInFlight = threadCount + kRangesAhead;
  plan.leastRanges = kRangesPerThread * threadCount;
  plan.mostHitsPerRange = static_cast<std::size_t>(mostHitsInFlight / plan.rangesInFlight);
  return plan;
}

std::string HeaderLine(std::string_view rowLabel, std::int64_t targetYear) {
  return std::string(rowLabel) + " = " + IntToStr(targetYear) + " Поехали! ";
}

void RunSearch(SearchWindow& window, unsigned threadCount, Evaluator evaluator,
               std::uint64_t mostHitsInFlight) {
  const RunRequest request = window.BeginRun();
  const RunSettings run = BeginRun(window, request, evaluator);

  threadCount = std::clamp(threadCount, 1u, UsableThreads());
  OutcomeApplier applier(window, run);
  // Passes one by one through the compiled pass (or the text pass), in
  // order: the whole run, or a range of the split engine that gave up.
  // The window's own text of the hits is written where they were found, as
  // the lines are: the in-order stage only hands it on. Not in the split
  // engine's stretches, which are written in order: the window's writers
  // take those off the in-order stage.
  const auto view = [&window](PassOutcome& outcome) {
    if (!outcome.decided.empty()) window.ViewOnPassThread(outcome);
  };
  const auto onePassEach = [&](std::uint32_t first, std::uint32_t count) {
    return RunInOrder<PassOutcome>(
        threadCount, threadCount * kPassesInFlightPerThread, count,
        [&run, &view, first](std::uint32_t i, PassOutcome& outcome) {
          VariantPass(run, first + i, outcome);
          view(outcome);
        },
        [&applier](const PassOutcome& outcome) { return applier.Apply(outcome); });
  };
  // Passes whose hits come with the last of a group, stopped after
  // `applied` of them from `first`: those count theirs anew, so that the
  // counts are those of the passes applied.
  const auto countApplied = [&](std::uint32_t first, std::uint32_t applied) {
    RunInOrder<PassOutcome>(
        threadCount, threadCount * kPassesInFlightPerThread, applied,
        [&run, first](std::uint32_t k, PassOutcome& pass) { VariantPass(run, first + k, pass); },
        [&applier](const PassOutcome& pass) {
          applier.AddCounts(pass.counts);
          return true;
        });
  };
  // A run that wants counts counts sign codes together: the hits of a
  // value that many passes share reach the window once.
  const auto passes = [&](std::uint32_t first, std::uint32_t count) {
    if (!run.countsOnly) return onePassEach(first, count);
    const std::uint32_t groups =
        (count + kSignCodesCountedTogether - 1) / kSignCodesCountedTogether;
    return RunInOrder<PassesCountedTogether>(
        threadCount, threadCount + kRangesAhead, groups,
        [&run, first, count](std::uint32_t g, PassesCountedTogether& group) {
          const std::uint32_t from = g * kSignCodesCountedTogether;
          CountPassesTogether(run, first + from, std::min(kSignCodesCountedTogether, count - from),
                              group);
        },
        [&](const PassesCountedTogether& group) {
          for (std::uint32_t i = 0; i < group.passes.size(); ++i) {
            if (applier.Apply(group.passes[i])) continue;
            if (i + 1 < group.passes.size()) countApplied(group.first, i + 1);
            return false;
          }
          return true;
        });
  };
  const RangePlan plan = PlanRanges(threadCount, mostHitsInFlight);
  const unsigned rangesInFlight = plan.rangesInFlight;
  SplitOptions split;
  split.mostHitsPerRange = plan.mostHitsPerRange;
  split.leastRanges = plan.leastRanges;
  std::optional<SplitEngine> engine;
  if (run.evaluator == Evaluator::Split) {
    // The judging and the shared parts take the run's threads too. For a
    // narrow window, side by side: the judging keeps few of them busy, and
    // the run nearly always goes the split engine's way (one that does not
    // drops the parts). A wide one may go to the compiled pass, which is
    // then spared their memory.
    OnThreads(threadCount, [&] {
      if (!SplitWindowIsNarrow(run, split)) {
        if (SplitEngineSuits(run, split)) engine.emplace(run, split);
        return;
      }
      engine.emplace(run, split);
      bool suits = false;
      AllSideBySide([&] { suits = SplitEngineSuits(run, split); },
                    [&] { engine->BuildSharedParts(); });
      if (!suits) engine.reset();
    });
  }
  bool completed = false;
  if (engine) {
    // Stretches of passes, written and applied in turns, three written
    // while one is applied: their lines' storage serves the whole run,
    // never handed between threads' heaps.
    std::array<std::vector<PassOutcome>, kStretchesAtOnce> stretchBuffers;
    completed = RunInOrder<RangeOutcome>(
        threadCount, rangesInFlight, engine->RangeCount(),
        [&engine](std::uint32_t range) { return engine->Range(range); },
        [&](const RangeOutcome& outcome) {
          if (outcome.tooManyHits) {
            const std::uint32_t codes = engine->SignCodesPerRange();
            return passes(outcome.range * codes, codes);
          }
          // The lines are written here, a stretch of sign codes at a time
          // on the run's threads, the next while one is applied: a range
          // waits holding only its keys.
          const std::uint32_t codes = engine->SignCodesPerRange();
          const std::uint32_t perStretch =
              SignCodesPerStretch(outcome.hits.size(), codes, threadCount);
          const std::uint32_t stretches = (codes + perStretch - 1) / perStretch;
          return MadeAheadInOrder(
              stretches, stretchBuffers,
              [&](std::uint32_t s, std::vector<PassOutcome>& stretch) {
                engine->Passes(outcome, s * perStretch, perStretch, stretch);
              },
              [&](std::uint32_t s, const std::vector<PassOutcome>& stretch) {
                for (std::uint32_t i = 0; i < stretch.size(); ++i) {
                  if (applier.Apply(stretch[i])) continue;
                  // A range counted whole brings its counts with its last
                  // pass: stopped before it, the passes applied count theirs
                  // anew.
                  const std::uint32_t applied = s * perStretch + i + 1;
                  if (outcome.countedWhole && applied < codes)
                    countApplied(outcome.range * codes, applied);
                  return false;
                }
                return true;
              });
        });
  } else {
    completed = passes(0, run.signCodeCount);
  }
  if (!completed) return;
  window.AppendLine(kClosingLine);
  window.EndRun();
}

}  // namespace morvane
