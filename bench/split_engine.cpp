// SPDX-License-Identifier: MIT
// The split engine against the compiled pass, on one thread, in one process:
// for each case the time to build the parts every range shares, the time to
// work out every range one after another, the hits, and the compiled pass's
// time for the same run, estimated from every K-th sign code. The cases show
// how the cost grows with the row (rows 6..1 to 10..1, every box, year 2027)
// and with the hits (row 8..1, every box, ever wider windows).
// Prints every round and the medians.
//
//   split_engine [--rounds R] [--compiled-every K] [CASE...]

#include "search/split/split_engine.hpp"

#include "search/compiled_pass.hpp"
#include "search/run_settings.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr morvane::OptionBoxes kEveryBox{true, true, true, true};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long Option(int argc, char** argv, const char* name, long fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::strtol(argv[i + 1], nullptr, 10);
  }
  return fallback;
}

struct Case {
  const char* name;
  int item;
  std::int64_t year;
  std::int64_t tolerance;
};

const Case kCases[] = {
    {"row6-2027", 4, 2027, 0},        {"row7-2027", 3, 2027, 0},
    {"row8-2027", 2, 2027, 0},        {"row9-2027", 1, 2027, 0},
    {"row10-2027", 0, 2027, 0},       {"row8-2020pm10", 2, 2020, 10},
    {"row8-2020pm100", 2, 2020, 100}, {"row8-2020pm2020", 2, 2020, 2020},
};

bool Chosen(int argc, char** argv, const char* name) {
  bool any = false;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      ++i;  // an option's value
      continue;
    }
    any = true;
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return !any;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = static_cast<int>(std::max(1L, Option(argc, argv, "--rounds", 3)));
  const auto compiledEvery =
      static_cast<std::uint32_t>(std::max(1L, Option(argc, argv, "--compiled-every", 61)));
  for (const Case& c : kCases) {
    if (!Chosen(argc, argv, c.name)) continue;
    morvane::RunSettings run = morvane::MakeRunSettings(c.item, c.year, c.tolerance, kEveryBox);
    run.wholeRange = morvane::kFullWholeRange;
    std::printf("%s (%u sign codes), one thread:\n", c.name, run.signCodeCount);
    std::vector<double> builds, splits, compileds;
    for (int round = 0; round < rounds; ++round) {
      Clock::time_point start = Clock::now();
      const morvane::SplitEngine engine(run);
      const double build = SecondsSince(start);
      start = Clock::now();
      std::uint64_t hits = 0, candidates = 0;
      for (std::uint32_t range = 0; range < engine.RangeCount(); ++range) {
        for (const morvane::PassOutcome& pass : engine.Range(range).passes) {
          hits += pass.hits.size();
          candidates += pass.candidates;
        }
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
          "  round %d: split %.3f s (shared parts %.3f s, %u ranges %.3f s), %llu hits, "
          "%.1f ns per hit; compiled about %.2f s (every %u-th sign code): %.1f times\n",
          round + 1, build + ranges, build, engine.RangeCount(), ranges,
          static_cast<unsigned long long>(hits),
          hits == 0 ? 0.0 : (build + ranges) * 1e9 / static_cast<double>(hits), compiled,
          compiledEvery, compiled / (build + ranges));
    }
    std::printf("  median: split %.3f s (shared parts %.3f s), compiled about %.2f s: %.1f times\n",
                Median(splits), Median(builds), Median(compileds),
                Median(compileds) / Median(splits));
  }
  return 0;
}
