#include "search/search_run.hpp"
#include "platform/text_conversions.hpp"
#include "search/run_inputs.hpp"
#include "search/run_settings.hpp"
#include "search/variant_pass.hpp"

#include <tbb/info.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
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

  // Returns false once the run is no longer wanted.
  bool Apply(const PassOutcome& outcome) {
    for (const HitLine& hit : outcome.hits) {
      window_.AppendLine(hit.text);
      RaiseCounters(hit.kinds);
    }
    candidates_ += static_cast<std::int64_t>(outcome.candidates);
    window_.SetCounter(Counter::Candidates, candidates_);
    window_.SetCounter(Counter::Placements, outcome.placements);
    const std::int64_t totalVariants =
        std::int64_t{outcome.placements} * run_.signCodeCount * run_.factorialMaskCount;
    if (!window_.IsRunning()) return false;
    window_.ReportProgress(totalVariants, candidates_);
    return true;
  }

 private:
  // The counters first, in the row's order, then their labels in the same order.
  void RaiseCounters(std::uint8_t kinds) {
    struct Hits {
      HitKind kind;
      Counter counter;
      std::int64_t& value;
    };
    Hits hits[] = {{kOnePairHit, Counter::OnePairHits, onePairHits_},
                   {kTwoPairHit, Counter::TwoPairHits, twoPairHits_},
                   {kThreePairHit, Counter::ThreePairHits, threePairHits_},
                   {kFactorialHit, Counter::FactorialHits, factorialHits_}};
    for (Hits& h : hits) {
      if (kinds & h.kind) ++h.value;
    }
    for (const Hits& h : hits) {
      if (kinds & h.kind) window_.SetCounter(h.counter, h.value);
    }
  }

  SearchWindow& window_;
  const RunSettings& run_;
  std::int64_t candidates_ = 0;
  std::int64_t onePairHits_ = 0;
  std::int64_t twoPairHits_ = 0;
  std::int64_t threePairHits_ = 0;
  std::int64_t factorialHits_ = 0;
};

// Reads the request, corrects the inputs in their edits and announces the run.
RunSettings BeginRun(SearchWindow& window, const RunRequest& request) {
  RunSettings run = MakeRunSettings(request.rowItem, 0, 0, request.options);
  const CorrectedInput year = ReadTargetYear(request.yearText);
  if (year.correctedText) window.SetYearText(*year.correctedText);
  const CorrectedInput tolerance = ReadTolerance(request.toleranceText);
  if (tolerance.correctedText) window.SetToleranceText(*tolerance.correctedText);
  run.targetYear = year.value;
  run.tolerance = tolerance.value;

  window.SetCounter(Counter::SignCombinations, run.signCodeCount);
  window.SetCounter(Counter::FactorialCombinations, run.factorialMaskCount);
  window.AppendLine(request.rowLabel + " = " + IntToStr(run.targetYear) + " Поехали! ");
  return run;
}

}  // namespace

void RunSearch(SearchWindow& window, unsigned threadCount) {
  const RunRequest request = window.BeginRun();
  const RunSettings run = BeginRun(window, request);

  // More threads than the machine runs at once would only queue up.
  threadCount = std::clamp(threadCount, 1u,
                           static_cast<unsigned>(std::max(1, tbb::info::default_concurrency())));
  OutcomeApplier applier(window, run);
  std::uint32_t nextSignCode = 0;
  std::atomic<bool> stopped{false};

  const auto nextPass = [&](tbb::flow_control& control) -> std::uint32_t {
    if (nextSignCode == run.signCodeCount || stopped.load()) {
      control.stop();
      return 0;
    }
    return nextSignCode++;
  };
  const auto runPass = [&](std::uint32_t signCode) {
    // Passes behind a stop are dropped unseen; skip their work.
    return stopped.load() ? PassOutcome{} : VariantPass(run, signCode);
  };
  const auto applyPass = [&](const PassOutcome& outcome) {
    if (!stopped.load() && !applier.Apply(outcome)) stopped.store(true);
  };

  tbb::task_arena arena(static_cast<int>(threadCount));
  arena.execute([&] {
    using tbb::filter_mode;
    tbb::parallel_pipeline(
        threadCount * kPassesInFlightPerThread,
        tbb::make_filter<void, std::uint32_t>(filter_mode::serial_in_order, nextPass) &
            tbb::make_filter<std::uint32_t, PassOutcome>(filter_mode::parallel, runPass) &
            tbb::make_filter<PassOutcome, void>(filter_mode::serial_in_order, applyPass));
  });

  if (stopped.load()) return;
  window.AppendLine(kClosingLine);
  window.EndRun();
}

}  // namespace morvane
