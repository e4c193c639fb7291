// SPDX-License-Identifier: MIT
// The engine's speed, side by side in one process:
//  - nanoseconds per candidate on one thread, row 8..1 with every box, for the
//    compiled pass (both builds of its kernel) and for the text pass (on every
//    K-th sign code: it is some hundred times slower), with year 2027 exactly
//    and with 2020 +- 2020, where one candidate in fourteen is a hit;
//  - how the compiled passes scale, row 10..1 with every box: every K-th
//    sign code on one thread and on all (the whole run through the pipeline
//    is timed from outside: see README.md).
// Prints every round and the medians. A build without the text pass shows
// its figures as 0.
//
//   engine_speed [--rounds R] [--parser-every K] [--scaling-every K]

#include "bench/bench_support.hpp"
#include "search/compiled/compiled_pass.hpp"
#include "search/parallel/side_by_side.hpp"
#include "search/parallel/thread_limit.hpp"
#include "search/run_settings.hpp"
#include "search/variant_pass.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using morvane::bench::Clock;
using morvane::bench::Median;
using morvane::bench::Option;
using morvane::bench::SecondsSince;

constexpr morvane::OptionBoxes kEveryBox{true, true, true, true};

struct Timed {
  double nanosecondsPerCandidate;
  std::uint64_t hits;
};

// Passes over every `every`-th sign code on this thread, each into the
// outcome of the one before, as a pass in the run reuses its slot's.
template <class Pass>
Timed TimePasses(const morvane::RunSettings& run, std::uint32_t every, Pass pass) {
  std::uint64_t candidates = 0;
  std::uint64_t hits = 0;
  morvane::PassOutcome outcome;
  const Clock::time_point start = Clock::now();
  for (std::uint32_t signCode = 0; signCode < run.signCodeCount; signCode += every) {
    pass(signCode, outcome);
    candidates += outcome.candidates;
    hits += outcome.hits.size();
  }
  return {SecondsSince(start) * 1e9 / static_cast<double>(candidates), hits};
}

// Passes over every `every`-th sign code of the row 10..1 with every box,
// year 2027, on `threads` threads; returns the seconds taken.
double ParallelPassSeconds(unsigned threads, std::uint32_t every, std::uint64_t& candidates) {
  morvane::RunSettings run = morvane::MakeRunSettings(0, 2027, 0, kEveryBox);
  run.wholeRange = morvane::kFullWholeRange;
  const std::uint32_t count = (run.signCodeCount + every - 1) / every;
  std::atomic<std::uint64_t> total{0};
  const Clock::time_point start = Clock::now();
  morvane::OnThreads(threads, [&] {
    morvane::SideBySide(std::uint32_t{0}, count, [&](std::uint32_t i) {
      total += morvane::CompiledPass(run, i * every).candidates;
    });
  });
  const double seconds = SecondsSince(start);
  candidates = total.load();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = static_cast<int>(std::max(1L, Option(argc, argv, "--rounds", 5)));
  const auto parserEvery =
      static_cast<std::uint32_t>(std::max(1L, Option(argc, argv, "--parser-every", 64)));
  const auto scalingEvery =
      static_cast<std::uint32_t>(std::max(1L, Option(argc, argv, "--scaling-every", 31)));

  struct Case {
    const char* name;
    std::int64_t year;
    std::int64_t tolerance;
  };
  const Case cases[] = {{"row 8, every box, year 2027", 2027, 0},
                        {"row 8, every box, 2020 +- 2020", 2020, 2020}};
  for (const Case& c : cases) {
    morvane::RunSettings run = morvane::MakeRunSettings(2, c.year, c.tolerance, kEveryBox);
    run.wholeRange = morvane::kFullWholeRange;
    morvane::RunSettings textRun = run;
    textRun.evaluator = morvane::Evaluator::Parser;
    std::printf("%s, one thread, ns per candidate:\n", c.name);
    std::vector<double> fast, portable, parser;
    for (int round = 0; round < rounds; ++round) {
      const Timed f = TimePasses(run, 1, [&](std::uint32_t code, morvane::PassOutcome& outcome) {
        morvane::CompiledPass(run, code, outcome, morvane::FastestKernel());
      });
      const Timed p = TimePasses(run, 1, [&](std::uint32_t code, morvane::PassOutcome& outcome) {
        morvane::CompiledPass(run, code, outcome, morvane::PassKernel::Portable);
      });
      const Timed t = !morvane::kTextPassBuilt
                          ? Timed{}
                          : TimePasses(textRun, parserEvery,
                                       [&](std::uint32_t code, morvane::PassOutcome& outcome) {
                                         morvane::VariantPass(textRun, code, outcome);
                                       });
      fast.push_back(f.nanosecondsPerCandidate);
      portable.push_back(p.nanosecondsPerCandidate);
      parser.push_back(t.nanosecondsPerCandidate);
      std::printf(
          "  round %d: compiled %.2f (%s), portable build %.2f, text pass %.1f (every %u-th "
          "sign code); %llu hits\n",
          round + 1, f.nanosecondsPerCandidate,
          morvane::FastestKernel() == morvane::PassKernel::X86_64_V3 ? "x86-64-v3" : "portable",
          p.nanosecondsPerCandidate, t.nanosecondsPerCandidate, parserEvery,
          static_cast<unsigned long long>(f.hits));
    }
    std::printf(
        "  median: compiled %.2f, portable build %.2f, text pass %.1f, text / compiled %.0f\n",
        Median(fast), Median(portable), Median(parser), Median(parser) / Median(fast));
  }

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf("row 10, every box, year 2027, every %u-th sign code, compiled passes:\n",
              scalingEvery);
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    std::uint64_t one = 0, all = 0;
    const double oneSeconds = ParallelPassSeconds(1, scalingEvery, one);
    const double allSeconds = ParallelPassSeconds(cores, scalingEvery, all);
    const double ratio = oneSeconds / allSeconds;
    ratios.push_back(ratio);
    std::printf(
        "  round %d: 1 thread %.3f s (%.2f ns per candidate), %u threads %.3f s: %.2f times "
        "(%.2f x cores)\n",
        round + 1, oneSeconds, oneSeconds * 1e9 / static_cast<double>(one), cores, allSeconds,
        ratio, ratio / cores);
  }
  std::printf("  median: %.2f times on %u threads (%.2f x cores)\n", Median(ratios), cores,
              Median(ratios) / cores);
  return 0;
}
