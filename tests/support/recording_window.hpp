// SPDX-License-Identifier: MIT
#pragma once

#include "search/search_window.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::test_support {

// A window that answers BeginRun from a fixed request, always wants the run
// to go on, and ignores everything else: the base of the windows below and
// of the benchmarks' windows, which override what they look at.
class AnsweringWindow : public SearchWindow {
 public:
  explicit AnsweringWindow(RunRequest request) : request_(std::move(request)) {}

  RunRequest BeginRun() override { return request_; }
  void SetYearText(const std::string&) override {}
  void SetToleranceText(const std::string&) override {}
  void SetCounter(Counter, std::int64_t) override {}
  void AppendLine(const std::string&) override {}
  bool IsRunning() override { return true; }
  bool ReportProgress(std::int64_t, std::int64_t) override { return true; }
  void EndRun() override {}

 protected:
  const RunRequest& request() const { return request_; }

 private:
  const RunRequest request_;
};

const char* CounterName(Counter counter);

// The readable form of each window call; expectations are built with the
// same functions, so both sides compare as plain text.
std::string LineEvent(std::string_view line);
std::string CounterEvent(Counter counter, std::int64_t value);
std::string ProgressEvent(std::int64_t evaluated, std::int64_t total);
std::string RunningEvent(bool running);
inline constexpr const char* kBeginEvent = "begin";
inline constexpr const char* kEndEvent = "end";

// A window that writes down every call, in order, both as one readable event
// and as a record of its arguments. It also notices calls that overlap,
// which the run promises never to make.
class RecordingWindow final : public AnsweringWindow {
 public:
  struct Call {
    enum Kind { kBegin, kYearText, kToleranceText, kCounter, kLine, kRunning, kProgress, kEnd };
    Kind kind;
    std::string text;        // the line or the written-back text
    Counter counter{};       // kCounter
    std::int64_t value = 0;  // the counter's value, evaluated candidates, or IsRunning's answer
    std::int64_t total = 0;  // kProgress
    bool taken = true;       // kProgress: whether the hand-off was taken
  };

  using AnsweringWindow::AnsweringWindow;

  // IsRunning answers true this many times, then false for good.
  void StopAfterRunningChecks(std::int64_t trueAnswers) { trueAnswersLeft_ = trueAnswers; }
  // ReportProgress takes this many hand-offs, then refuses every one.
  void RefuseHandOffsAfter(std::int64_t taken) { handOffsLeft_ = taken; }

  RunRequest BeginRun() override;
  void SetYearText(const std::string& text) override;
  void SetToleranceText(const std::string& text) override;
  void SetCounter(Counter counter, std::int64_t value) override;
  void AppendLine(const std::string& line) override;
  bool IsRunning() override;
  bool ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) override;
  void EndRun() override;

  // Read these only after RunSearch has returned.
  const std::vector<std::string>& Events() const { return events_; }
  const std::vector<Call>& Calls() const { return calls_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // (evaluated, total) of every ReportProgress, in order, refused ones included.
  const std::vector<std::pair<std::int64_t, std::int64_t>>& Progress() const { return progress_; }
  // The counter's last value, or nothing when the run never set it.
  std::optional<std::int64_t> LastCounter(Counter counter) const {
    return counters_[static_cast<std::size_t>(counter)];
  }
  // Every value the run gave the counter, in order.
  std::vector<std::int64_t> CounterValues(Counter counter) const;
  // The last text written back into the year or the tolerance edit, if any.
  std::optional<std::string> YearText() const { return yearText_; }
  std::optional<std::string> ToleranceText() const { return toleranceText_; }
  bool Ended() const { return !calls_.empty() && calls_.back().kind == Call::kEnd; }
  // Result lines only: everything appended after the header line, without
  // the closing line.
  std::vector<std::string> HitLines() const;
  int OverlappingCalls() const { return overlaps_.load(); }

 private:
  // Marks one window call for its whole duration.
  class Guard {
   public:
    explicit Guard(RecordingWindow& window);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    RecordingWindow& window_;
  };

  void Record(Call call, std::string event);

  std::int64_t trueAnswersLeft_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t handOffsLeft_ = std::numeric_limits<std::int64_t>::max();
  std::mutex mutex_;
  std::atomic<int> inCall_{0};
  std::atomic<int> overlaps_{0};
  std::vector<std::string> events_;
  std::vector<Call> calls_;
  std::vector<std::string> lines_;
  std::vector<std::pair<std::int64_t, std::int64_t>> progress_;
  std::array<std::optional<std::int64_t>, kCounterCount> counters_;
  std::optional<std::string> yearText_;
  std::optional<std::string> toleranceText_;
};

}  // namespace morvane::test_support
