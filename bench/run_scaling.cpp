// SPDX-License-Identifier: MIT
// Whether every core pays: the whole search of a case in one process, on one
// thread and on every core (or K), in turns, its lines handed to a window
// that only counts them. For each round it prints both wall times, their
// ratio and the time the shared parts take to build on one thread and on
// all of them, alone; then the medians. A quiet machine is needed for the
// ratio to mean anything: the one-thread run measures the work, the other
// what is left of it when every core takes a share. The case "machine" is
// the machine's own ceiling: arithmetic that touches no memory, in many
// small pieces that free threads take, so that only the cores themselves
// (and what else runs on them) keep it from every core's share.
//
//   run_scaling [--rounds R] [--threads K] [CASE...]

#include "bench/bench_support.hpp"
#include "bench/machine_loop.hpp"
#include "search/expression_templates.hpp"
#include "search/parallel/side_by_side.hpp"
#include "search/parallel/thread_limit.hpp"
#include "search/run_settings.hpp"
#include "search/search_run.hpp"
#include "search/search_window.hpp"
#include "search/split/split_engine.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using morvane::bench::Case;
using morvane::bench::Chosen;
using morvane::bench::Clock;
using morvane::bench::Median;
using morvane::bench::Option;
using morvane::bench::SecondsSince;

const Case kCases[] = {
    {"row10-2027", 0, 2027, 0},
    {"row10-2020pm100", 0, 2020, 100},
    {"row9-2027", 1, 2027, 0},
};

// Takes the lines and counters of a run and keeps their number alone.
class CountingWindow final : public morvane::SearchWindow {
 public:
  explicit CountingWindow(const Case& c) {
    request_.rowItem = c.item;
    request_.rowLabel = std::string(morvane::RowLabel(c.item));
    request_.exactTarget = morvane::ExactTarget{c.year, c.tolerance};
    request_.options = {true, true, true, true};
  }
  morvane::RunRequest BeginRun() override { return request_; }
  void SetYearText(const std::string&) override {}
  void SetToleranceText(const std::string&) override {}
  void SetCounter(morvane::Counter, std::int64_t) override {}
  void AppendLine(const std::string&) override {}
  void AppendHits(const morvane::HitLines& hits, morvane::HitCounts&) override {
    lines_ += hits.size();
  }
  bool IsRunning() override { return true; }
  bool ReportProgress(std::int64_t, std::int64_t) override { return true; }
  void EndRun() override {}

  std::uint64_t lines() const { return lines_; }

 private:
  morvane::RunRequest request_;
  std::uint64_t lines_ = 0;
};

// The wall time of the case's run on `threads`, and its lines.
double TimedRun(const Case& c, unsigned threads, std::uint64_t& lines) {
  CountingWindow window(c);
  const Clock::time_point start = Clock::now();
  morvane::RunSearch(window, threads);
  const double seconds = SecondsSince(start);
  lines = window.lines();
  return seconds;
}

// The time the shared parts of the case take to build on `threads`, alone.
double TimedParts(const Case& c, unsigned threads) {
  const morvane::RunSettings run =
      morvane::MakeRunSettings(c.item, c.year, c.tolerance, {true, true, true, true});
  morvane::SplitOptions options;
  const morvane::RangePlan plan = morvane::PlanRanges(threads);
  options.leastRanges = plan.leastRanges;
  options.mostHitsPerRange = plan.mostHitsPerRange;
  return morvane::OnThreads(threads, [&] {
    const Clock::time_point start = Clock::now();
    const morvane::SplitEngine engine(run, options);
    engine.BuildSharedParts();
    return SecondsSince(start);
  });
}

// The wall time of the machine's loop on `threads`, and what it summed.
double TimedMachine(unsigned threads, std::uint64_t& sum) {
  std::vector<std::uint64_t> sums(morvane::bench::kMachinePieces);
  const Clock::time_point start = Clock::now();
  morvane::OnThreads(threads, [&] {
    morvane::SideBySide(std::uint32_t{0}, morvane::bench::kMachinePieces, [&](std::uint32_t piece) {
      sums[piece] = morvane::bench::MachinePiece(piece);
    });
  });
  const double seconds = SecondsSince(start);
  sum = morvane::bench::MachineSum(sums);
  return seconds;
}

// False when the runs' sums differ.
bool RunMachine(int rounds, unsigned threads) {
  std::printf("machine, a loop that touches no memory, one thread against %u\n", threads);
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    std::uint64_t sumOne = 0, sumAll = 0;
    const double one = TimedMachine(1, sumOne);
    const double all = TimedMachine(threads, sumAll);
    if (sumOne != sumAll) {
      std::fprintf(stderr, "machine: the sums differ\n");
      return false;
    }
    ratios.push_back(one / all);
    std::printf("  round %d: %.3f s against %.3f s, %.1f times\n", round + 1, one, all, one / all);
  }
  std::printf("  median: %.1f times\n", Median(ratios));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = static_cast<int>(std::max(1L, Option(argc, argv, "--rounds", 5)));
  const auto threads = static_cast<unsigned>(
      std::max(1L, Option(argc, argv, "--threads", static_cast<long>(morvane::UsableThreads()))));
  for (const Case& c : kCases) {
    if (!Chosen(argc, argv, c.name)) continue;
    std::printf("%s, every box, one thread against %u\n", c.name, threads);
    std::vector<double> ones, alls, ratios, partsOne, partsAll;
    for (int round = 0; round < rounds; ++round) {
      std::uint64_t linesOne = 0, linesAll = 0;
      const double one = TimedRun(c, 1, linesOne);
      const double all = TimedRun(c, threads, linesAll);
      if (linesOne != linesAll) {
        std::fprintf(stderr, "%s: %llu lines on one thread, %llu on %u\n", c.name,
                     static_cast<unsigned long long>(linesOne),
                     static_cast<unsigned long long>(linesAll), threads);
        return 1;
      }
      const double builtOne = TimedParts(c, 1);
      const double builtAll = TimedParts(c, threads);
      ones.push_back(one);
      alls.push_back(all);
      ratios.push_back(one / all);
      partsOne.push_back(builtOne);
      partsAll.push_back(builtAll);
      std::printf(
          "  round %d: %.3f s against %.3f s, %.1f times (%llu lines); shared parts alone "
          "%.3f s against %.3f s\n",
          round + 1, one, all, one / all, static_cast<unsigned long long>(linesOne), builtOne,
          builtAll);
    }
    std::printf("  median: %.3f s against %.3f s, %.1f times; shared parts %.3f s against %.3f s\n",
                Median(ones), Median(alls), Median(ratios), Median(partsOne), Median(partsAll));
  }
  if (Chosen(argc, argv, "machine") && !RunMachine(rounds, threads)) return 1;
  return 0;
}
