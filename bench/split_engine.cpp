// SPDX-License-Identifier: MIT
// The split engine against the compiled pass, on one thread, in one process:
// for each case the time to build the parts every range shares, the time to
// work out every range one after another (a range that gives up is worked
// out by the compiled pass, as the run does), the hits and which families
// found them, whether the run would choose the engine, and the compiled
// pass's time for the same run, estimated from every K-th sign code. The
// cases show how the cost grows with the row (rows 6..1 to 10..1, every box,
// year 2027) and with the hits (rows 8..1 and 9..1, every box, ever wider
// windows). Prints every round and the medians.
//
//   split_engine [--rounds R] [--compiled-every K] [--most-hits H]
//                [--product-targets W] [--fixed-signs F] [CASE...]
//
// --most-hits: the hits a range may hold (default: as a run on 15 threads);
// --product-targets: the most whole numbers looked up one by one; --fixed-signs:
// the leading signs a range fixes (the engine's choice by default).

#include "search/split/split_engine.hpp"

#include "bench/bench_support.hpp"
#include "search/compiled/compiled_pass.hpp"
#include "search/parallel/thread_limit.hpp"
#include "search/run_settings.hpp"
#include "search/search_run.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using morvane::bench::Case;
using morvane::bench::Chosen;
using morvane::bench::Clock;
using morvane::bench::Median;
using morvane::bench::Option;
using morvane::bench::SecondsSince;

constexpr morvane::OptionBoxes kEveryBox{true, true, true, true};

const Case kCases[] = {
    {"row6-2027", 4, 2027, 0},          {"row7-2027", 3, 2027, 0},
    {"row8-2027", 2, 2027, 0},          {"row9-2027", 1, 2027, 0},
    {"row10-2027", 0, 2027, 0},         {"row8-2020pm3", 2, 2020, 3},
    {"row8-2020pm15", 2, 2020, 15},     {"row8-2020pm63", 2, 2020, 63},
    {"row8-2020pm100", 2, 2020, 100},   {"row8-2020pm300", 2, 2020, 300},
    {"row8-2020pm1000", 2, 2020, 1000}, {"row8-2020pm2020", 2, 2020, 2020},
    {"row9-2020pm15", 1, 2020, 15},     {"row9-2020pm100", 1, 2020, 100},
    {"row10-2020pm3", 0, 2020, 3},      {"row10-2020pm15", 0, 2020, 15},
    {"row10-2020pm100", 0, 2020, 100},  {"row10-2020pm300", 0, 2020, 300},
};

int Run(int argc, char** argv) {
  const int rounds = static_cast<int>(std::max(1L, Option(argc, argv, "--rounds", 3)));
  const auto compiledEvery =
      static_cast<std::uint32_t>(std::max(1L, Option(argc, argv, "--compiled-every", 61)));
  morvane::SplitOptions options;
  options.mostHitsPerRange = static_cast<std::size_t>(
      Option(argc, argv, "--most-hits", static_cast<long>(morvane::kMostHitsInFlight / 17)));
  options.mostProductTargets = Option(argc, argv, "--product-targets", -1);
  options.fixedSigns = static_cast<int>(Option(argc, argv, "--fixed-signs", -1));
  for (const Case& c : kCases) {
    if (!Chosen(argc, argv, c.name)) continue;
    morvane::RunSettings run = morvane::MakeRunSettings(c.item, c.year, c.tolerance, kEveryBox);
    run.wholeRange = morvane::kFullWholeRange;
    std::printf("%s (%u sign codes), one thread, %s:\n", c.name, run.signCodeCount,
                morvane::SplitEngineSuits(run, options) ? "the run takes the split engine"
                                                        : "the run takes the compiled pass");
    std::vector<double> builds, splits, compileds;
    for (int round = 0; round < rounds; ++round) {
      Clock::time_point start = Clock::now();
      const morvane::SplitEngine engine(run, options);
      engine.BuildSharedParts();
      const double build = SecondsSince(start);
      start = Clock::now();
      std::uint64_t hits = 0, candidates = 0;
      std::uint32_t gaveUp = 0;
      std::array<std::uint64_t, morvane::kFamilyCount> byFamily{};
      for (std::uint32_t range = 0; range < engine.RangeCount(); ++range) {
        const morvane::RangeOutcome outcome = engine.Range(range);
        std::vector<morvane::PassOutcome> passes;
        if (outcome.tooManyHits) {
          ++gaveUp;
          const std::uint32_t first = range * engine.SignCodesPerRange();
          for (std::uint32_t code = first; code < first + engine.SignCodesPerRange(); ++code) {
            passes.push_back(morvane::CompiledPass(run, code));
          }
        } else {
          passes = engine.Passes(outcome, 0, engine.SignCodesPerRange());
        }
        for (const morvane::PassOutcome& pass : passes) {
          hits += pass.hits.size();
          candidates += pass.candidates;
        }
        for (int f = 0; f < morvane::kFamilyCount; ++f) byFamily[f] += outcome.hitsByFamily[f];
      }
      const double ranges = SecondsSince(start);

      start = Clock::now();
      std::uint64_t sampled = 0;
      for (std::uint32_t code = 0; code < run.signCodeCount; code += compiledEvery) {
        sampled += morvane::CompiledPass(run, code).candidates;
      }
      const double compiled =
          SecondsSince(start) * static_cast<double>(candidates) / static_cast<double>(sampled);
      builds.push_back(build);
      splits.push_back(build + ranges);
      compileds.push_back(compiled);
      std::printf(
          "  round %d: split %.3f s (shared parts %.3f s, %u ranges %.3f s, %u gave up), "
          "%llu hits (additive %llu, middle product %llu, middle group %llu, group product "
          "%llu, compiled pass %llu); compiled about %.2f s (every %u-th sign code): %.1f "
          "times\n",
          round + 1, build + ranges, build, engine.RangeCount(), ranges, gaveUp,
          static_cast<unsigned long long>(hits), static_cast<unsigned long long>(byFamily[0]),
          static_cast<unsigned long long>(byFamily[1]),
          static_cast<unsigned long long>(byFamily[2]),
          static_cast<unsigned long long>(byFamily[3]),
          static_cast<unsigned long long>(byFamily[4]), compiled, compiledEvery,
          compiled / (build + ranges));
    }
    std::printf("  median: split %.3f s (shared parts %.3f s), compiled about %.2f s: %.1f times\n",
                Median(splits), Median(builds), Median(compileds),
                Median(compileds) / Median(splits));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // One thread for the engine's parallel parts too.
  return morvane::OnThreads(1, [&] { return Run(argc, argv); });
}
