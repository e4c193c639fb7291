#include "search/search_run.hpp"
#include "platform/race_annotations.hpp"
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
#include <vector>

namespace morvane {
namespace {

// Passes computed ahead per thread: enough to keep every thread busy while
// the outcomes wait for their turn, few enough to keep memory small.
constexpr unsigned kPassesInFlightPerThread = 4;

// Hand-offs between the run's thread and the stages, wherever they run.
const char kRunStarted = 0;
const char kStageEnded = 0;

// Takes over what the last holder of `handOff` did, and at the end of the
// scope hands on to its next holder and to the run's thread.
class StageHandOff {
 public:
  explicit StageHandOff(const void* handOff) : handOff_(handOff) { HappensAfter(handOff_); }
  ~StageHandOff() {
    HappensBefore(handOff_);
    HappensBefore(&kStageEnded);
  }
  StageHandOff(const StageHandOff&) = delete;
  StageHandOff& operator=(const StageHandOff&) = delete;

 private:
  const void* handOff_;
};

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

  // More threads than the machine runs at once would only queue up.
  threadCount = std::clamp(threadCount, 1u,
                           static_cast<unsigned>(std::max(1, tbb::info::default_concurrency())));
  OutcomeApplier applier(window, run);
  std::uint32_t nextSignCode = 0;
  std::atomic<bool> stopped{false};

  // The stages pass only sign codes; the outcome of a pass waits in the slot
  // of its sign code. No more passes are in flight than there are slots, and
  // they are consecutive, so no two share a slot.
  const unsigned passesInFlight = threadCount * kPassesInFlightPerThread;
  std::vector<PassOutcome> outcomes(passesInFlight);
  const auto slotOf = [&](std::uint32_t signCode) -> PassOutcome& {
    return outcomes[signCode % passesInFlight];
  };

  // Each stage marks what it takes over and what it hands on, since the
  // scheduler's own hand-offs happen out of the thread sanitizer's sight.
  // The run's start is taken over first, before a capture is read.
  const auto nextPass = [&](tbb::flow_control& control) -> std::uint32_t {
    HappensAfter(&kRunStarted);
    const StageHandOff serial(&nextSignCode);
    if (nextSignCode == run.signCodeCount || stopped.load()) {
      control.stop();
      return 0;
    }
    return nextSignCode++;
  };
  const auto runPass = [&](std::uint32_t signCode) {
    HappensAfter(&kRunStarted);
    PassOutcome& outcome = slotOf(signCode);
    const StageHandOff slot(&outcome);
    // Passes behind a stop are dropped unseen; skip their work.
    if (!stopped.load()) outcome = VariantPass(run, signCode);
    return signCode;
  };
  const auto applyPass = [&](std::uint32_t signCode) {
    HappensAfter(&kRunStarted);
    PassOutcome& outcome = slotOf(signCode);
    const StageHandOff slot(&outcome);
    const StageHandOff serial(&applier);
    if (!stopped.load() && !applier.Apply(outcome)) stopped.store(true);
    outcome = PassOutcome{};
  };

  using tbb::filter_mode;
  const auto stages =
      tbb::make_filter<void, std::uint32_t>(filter_mode::serial_in_order, nextPass) &
      tbb::make_filter<std::uint32_t, std::uint32_t>(filter_mode::parallel, runPass) &
      tbb::make_filter<std::uint32_t, void>(filter_mode::serial_in_order, applyPass);
  tbb::task_arena arena(static_cast<int>(threadCount));
  HappensBefore(&kRunStarted);
  arena.execute([&] { tbb::parallel_pipeline(passesInFlight, stages); });
  HappensAfter(&kStageEnded);

  if (stopped.load()) return;
  window.AppendLine(kClosingLine);
  window.EndRun();
}

}  // namespace morvane
