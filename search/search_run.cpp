// SPDX-License-Identifier: MIT
#include "search/search_run.hpp"

#include "platform/text_conversions.hpp"
#include "search/ordered_pipeline.hpp"
#include "search/run_inputs.hpp"
#include "search/run_settings.hpp"
#include "search/variant_pass.hpp"

#include <tbb/global_control.h>
#include <tbb/info.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace morvane {
namespace {

// Passes computed ahead per thread: enough to keep every thread busy while
// the outcomes wait for their turn, few enough to keep memory small.
constexpr unsigned kPassesInFlightPerThread = 4;

// Applies the outcomes of the passes to the window, in sign-code order.
class OutcomeApplier {
 public:
  OutcomeApplier(SearchWindow& window, const RunSettings& run) : window_(window), run_(run) {}

  // Returns false once the run is no longer wanted: the window said so, or
  // did not take the hand-off.
  bool Apply(const PassOutcome& outcome) {
    if (!outcome.hits.empty()) window_.AppendHits(outcome.hits, hitCounts_);
    candidates_ += static_cast<std::int64_t>(outcome.candidates);
    window_.SetCounter(Counter::Candidates, candidates_);
    window_.SetCounter(Counter::Placements, outcome.placements);
    const std::int64_t totalVariants =
        std::int64_t{outcome.placements} * run_.signCodeCount * run_.factorialMaskCount;
    if (!window_.IsRunning()) return false;
    return window_.ReportProgress(totalVariants, candidates_);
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
  window.AppendLine(request.rowLabel + " = " + IntToStr(run.targetYear) + " Поехали! ");
  return run;
}

}  // namespace

void RunSearch(SearchWindow& window, unsigned threadCount, Evaluator evaluator) {
  const RunRequest request = window.BeginRun();
  const RunSettings run = BeginRun(window, request, evaluator);

  // More threads than the machine runs at once, or than the scheduler is
  // allowed, would only queue up.
  const std::size_t allowed =
      std::min(static_cast<std::size_t>(std::max(1, tbb::info::default_concurrency())),
               tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
  threadCount = std::clamp(threadCount, 1u, static_cast<unsigned>(allowed));
  OutcomeApplier applier(window, run);
  const bool completed = RunInOrder<PassOutcome>(
      threadCount, threadCount * kPassesInFlightPerThread, run.signCodeCount,
      [&run](std::uint32_t signCode, PassOutcome& outcome) { VariantPass(run, signCode, outcome); },
      [&applier](const PassOutcome& outcome) { return applier.Apply(outcome); });
  if (!completed) return;
  window.AppendLine(kClosingLine);
  window.EndRun();
}

}  // namespace morvane
