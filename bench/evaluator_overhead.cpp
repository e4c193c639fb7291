// SPDX-License-Identifier: MIT
// How much the text path of a one-thread search costs beyond the expression
// parser itself: collects every candidate text of a row, then times, side by
// side and in turns, the parser alone on those texts and the whole search on
// one thread with the parser as its evaluator.
//
//   evaluator_overhead [--row N] [--rounds R] [--year TEXT] [--tolerance TEXT]
//                      [--one-pair] [--two-pairs] [--three-pairs] [--factorials]

#include "bench/bench_support.hpp"
#include "search/expression_templates.hpp"
#include "search/reference/expression_evaluator.hpp"
#include "search/reference/text_pass.hpp"
#include "search/run_inputs.hpp"
#include "search/run_settings.hpp"
#include "search/search_run.hpp"
#include "tests/support/recording_window.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using morvane::bench::Clock;
using morvane::bench::Median;
using morvane::bench::SecondsSince;

using morvane::Counter;
// Every candidate text, NUL-separated in one block.
class TextCollector : public morvane::CandidateObserver {
 public:
  void Observe(const char* text) override {
    texts_.append(text);
    texts_.push_back('\0');
    ++count_;
  }
  const std::string& texts() const { return texts_; }
  std::size_t count() const { return count_; }

 private:
  std::string texts_;
  std::size_t count_ = 0;
};

// A window that only answers: what the search costs without any display.
class QuietWindow : public morvane::test_support::AnsweringWindow {
 public:
  using AnsweringWindow::AnsweringWindow;
  void SetCounter(Counter counter, std::int64_t value) override {
    if (counter == Counter::Candidates) candidates = value;
  }
  void AppendLine(const std::string&) override { ++lines; }

  std::int64_t candidates = 0;
  std::int64_t lines = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int row = 7;
  int rounds = 3;
  morvane::RunRequest request;
  request.yearText = "2020";
  request.toleranceText = "0";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--row" && hasValue)
      row = std::atoi(argv[++i]);
    else if (arg == "--rounds" && hasValue)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--year" && hasValue)
      request.yearText = argv[++i];
    else if (arg == "--tolerance" && hasValue)
      request.toleranceText = argv[++i];
    else if (arg == "--one-pair")
      request.options.onePair = true;
    else if (arg == "--two-pairs")
      request.options.twoPairs = true;
    else if (arg == "--three-pairs")
      request.options.threePairs = true;
    else if (arg == "--factorials")
      request.options.factorials = true;
    else {
      std::fprintf(stderr, "evaluator_overhead: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  request.rowItem = morvane::RowItemStartingAt(row);
  if (request.rowItem < 0) {
    std::fprintf(stderr, "evaluator_overhead: --row must be from 4 to 10\n");
    return 2;
  }
  request.rowLabel = std::string(morvane::RowLabel(request.rowItem));

  const morvane::RunSettings run = morvane::MakeRunSettings(
      request.rowItem, morvane::ReadTargetYear(request.yearText).value,
      morvane::ReadTolerance(request.toleranceText).value, request.options);
  TextCollector collector;
  for (std::uint32_t signCode = 0; signCode < run.signCodeCount; ++signCode) {
    morvane::TextPass(run, signCode, &collector);
  }
  std::printf("row %d: %zu candidate texts, %.1f MiB\n", row, collector.count(),
              collector.texts().size() / 1048576.0);

  std::vector<double> parserTimes, searchTimes, ratios;
  for (int round = 0; round < rounds; ++round) {
    Clock::time_point start = Clock::now();
    morvane::ExpressionEvaluator evaluator;
    std::size_t failed = 0;
    const char* text = collector.texts().data();
    const char* const end = text + collector.texts().size();
    for (; text < end; text += std::strlen(text) + 1) {
      if (!evaluator.Evaluate(text)) ++failed;
    }
    parserTimes.push_back(SecondsSince(start));

    QuietWindow window(request);
    start = Clock::now();
    morvane::RunSearch(window, 1, morvane::Evaluator::Parser);
    searchTimes.push_back(SecondsSince(start));
    ratios.push_back(searchTimes.back() / parserTimes.back());
    std::printf(
        "round %d: parser alone %.3f s (%zu failed evaluations), search %.3f s "
        "(%lld candidates, %lld lines)\n",
        round + 1, parserTimes.back(), failed, searchTimes.back(),
        static_cast<long long>(window.candidates), static_cast<long long>(window.lines));
  }
  const double parser = Median(parserTimes);
  const double search = Median(searchTimes);
  // The ratio of each round, whose two timings ran side by side, is steadier
  // than the ratio of the medians on a busy machine.
  std::printf("median: parser alone %.3f s, search on one thread %.3f s, ratio %.3f\n", parser,
              search, Median(ratios));
  std::printf("parser alone: %.2f us per text; search: %.2f M candidates/s\n",
              parser * 1e6 / collector.count(), collector.count() / search / 1e6);
  return 0;
}
