// SPDX-License-Identifier: MIT
#pragma once

#include "search/search_run.hpp"
#include "tests/support/recording_window.hpp"
#include "tests/support/run_requests.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane::engine_test {

using test_support::CounterEvent;
using test_support::CounterName;
using test_support::kBeginEvent;
using test_support::kEndEvent;
using test_support::LineEvent;
using test_support::MakeRequest;
using test_support::ProgressEvent;
using test_support::RecordingWindow;
using test_support::RunningEvent;

// The fixed texts of the result list.
inline const char* kClosingText = "Поиск решений завершён.";
inline const char* kHeaderTail = " Поехали! ";

// The row N..1 as the row list shows it: "4 ? 3 ? 2 ? 1".
inline std::string RowLabelFor(int item) {
  std::string label;
  for (int n = 10 - item; n >= 1; --n) {
    label += std::to_string(n);
    if (n > 1) label += " ? ";
  }
  return label;
}

inline constexpr unsigned kManyThreads = 8;

// One real run on a recording window, with the checks every run must pass:
// BeginRun comes first and once, and no two window calls overlap.
inline std::unique_ptr<RecordingWindow> RunRecorded(
    const RunRequest& request, unsigned threads = kManyThreads,
    std::optional<std::int64_t> trueRunningAnswers = std::nullopt,
    Evaluator evaluator = Evaluator::Split, std::uint64_t mostHitsInFlight = kMostHitsInFlight) {
  auto window = std::make_unique<RecordingWindow>(request);
  if (trueRunningAnswers) window->StopAfterRunningChecks(*trueRunningAnswers);
  RunSearch(*window, threads, evaluator, mostHitsInFlight);
  const std::vector<std::string>& events = window->Events();
  EXPECT_FALSE(events.empty());
  if (!events.empty()) {
    EXPECT_EQ(events.front(), kBeginEvent);
  }
  EXPECT_EQ(std::count(events.begin(), events.end(), std::string(kBeginEvent)), 1);
  EXPECT_EQ(window->OverlappingCalls(), 0) << "the run made overlapping window calls";
  return window;
}

// Compares two long sequences and names the first place where they part,
// instead of printing both in full.
template <typename T>
::testing::AssertionResult SameSequence(const std::vector<T>& actual,
                                        const std::vector<T>& expected) {
  const std::size_t common = std::min(actual.size(), expected.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (!(actual[i] == expected[i])) {
      return ::testing::AssertionFailure()
             << "first difference at index " << i << " of " << actual.size() << " (expected "
             << expected.size() << ")\n  actual:   «" << ::testing::PrintToString(actual[i])
             << "»\n  expected: «" << ::testing::PrintToString(expected[i]) << "»";
    }
  }
  if (actual.size() != expected.size()) {
    auto failure = ::testing::AssertionFailure();
    failure << actual.size() << " items, expected " << expected.size();
    if (actual.size() > common) {
      failure << "; first extra: «" << ::testing::PrintToString(actual[common]) << "»";
    } else {
      failure << "; first missing: «" << ::testing::PrintToString(expected[common]) << "»";
    }
    return failure;
  }
  return ::testing::AssertionSuccess();
}

// The events that follow the header line (the run's first appended line).
inline std::vector<std::string> EventsAfterHeader(const RecordingWindow& window) {
  const std::vector<std::string>& events = window.Events();
  auto header = std::find_if(events.begin(), events.end(),
                             [](const std::string& event) { return event.starts_with("line: "); });
  if (header == events.end()) return {};
  return {header + 1, events.end()};
}

// For each hit line, the number of progress hand-offs before it: the index
// of the pass that produced it, when passes reach the window in order.
inline std::vector<std::int64_t> PassOfEachHitLine(const RecordingWindow& window) {
  std::vector<std::int64_t> passes;
  std::int64_t handOffs = 0;
  bool headerSeen = false;
  for (const std::string& event : window.Events()) {
    if (event.starts_with("progress ")) ++handOffs;
    if (!event.starts_with("line: ")) continue;
    if (!headerSeen) {
      headerSeen = true;
    } else if (event != LineEvent(kClosingText)) {
      passes.push_back(handOffs);
    }
  }
  return passes;
}

inline std::int64_t SignCodeCount(int item) { return std::int64_t{1} << (2 * (9 - item)); }

inline std::string HeaderLine(int item, const std::string& year) {
  return RowLabelFor(item) + " = " + year + kHeaderTail;
}

}  // namespace morvane::engine_test
