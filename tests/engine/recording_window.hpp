#pragma once

#include "search/search_window.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::engine_test {

inline const char* CounterName(Counter counter) {
  switch (counter) {
    case Counter::SignCombinations:
      return "SignCombinations";
    case Counter::FactorialCombinations:
      return "FactorialCombinations";
    case Counter::Candidates:
      return "Candidates";
    case Counter::Placements:
      return "Placements";
    case Counter::OnePairHits:
      return "OnePairHits";
    case Counter::TwoPairHits:
      return "TwoPairHits";
    case Counter::ThreePairHits:
      return "ThreePairHits";
    case Counter::FactorialHits:
      return "FactorialHits";
  }
  return "?";
}

// The readable form of each window call; the oracle builds its expected
// events with the same functions, so both sides compare as plain text.
inline std::string LineEvent(std::string_view line) { return "line: " + std::string(line); }
inline std::string CounterEvent(Counter counter, std::int64_t value) {
  return std::string("counter ") + CounterName(counter) + " = " + std::to_string(value);
}
inline std::string ProgressEvent(std::int64_t evaluated, std::int64_t total) {
  return "progress " + std::to_string(evaluated) + "/" + std::to_string(total);
}
inline std::string RunningEvent(bool running) { return running ? "running? yes" : "running? no"; }
inline const char* kBeginEvent = "begin";
inline const char* kEndEvent = "end";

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

inline RunRequest MakeRequest(int item, std::string year, std::string tolerance,
                              OptionBoxes boxes) {
  RunRequest request;
  request.rowItem = item;
  request.rowLabel = RowLabelFor(item);
  request.yearText = std::move(year);
  request.toleranceText = std::move(tolerance);
  request.options = boxes;
  return request;
}

// A window that answers BeginRun from a fixed request and writes down every
// call, in order, as one readable event. It also notices calls that overlap,
// which the run promises never to make.
class RecordingWindow final : public SearchWindow {
 public:
  explicit RecordingWindow(RunRequest request) : request_(std::move(request)) {}

  // IsRunning answers true this many times, then false for good.
  void StopAfterRunningChecks(std::int64_t trueAnswers) { trueAnswersLeft_ = trueAnswers; }

  RunRequest BeginRun() override {
    Call call(*this);
    Record(kBeginEvent);
    return request_;
  }
  void SetYearText(const std::string& text) override {
    Call call(*this);
    Record("year text " + text);
  }
  void SetToleranceText(const std::string& text) override {
    Call call(*this);
    Record("tolerance text " + text);
  }
  void SetCounter(Counter counter, std::int64_t value) override {
    Call call(*this);
    Record(CounterEvent(counter, value));
    counters_[static_cast<std::size_t>(counter)] = value;
  }
  void AppendLine(const std::string& line) override {
    Call call(*this);
    Record(LineEvent(line));
    lines_.push_back(line);
  }
  bool IsRunning() override {
    Call call(*this);
    const bool running = trueAnswersLeft_ > 0;
    if (running) --trueAnswersLeft_;
    Record(RunningEvent(running));
    return running;
  }
  void ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) override {
    Call call(*this);
    Record(ProgressEvent(evaluated, totalVariants));
    progress_.emplace_back(evaluated, totalVariants);
  }
  void EndRun() override {
    Call call(*this);
    Record(kEndEvent);
  }

  // Read these only after RunSearch has returned.
  const std::vector<std::string>& Events() const { return events_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // (evaluated, total) of every ReportProgress, in order.
  const std::vector<std::pair<std::int64_t, std::int64_t>>& Progress() const { return progress_; }
  // The counter's last value, or nothing when the run never set it.
  std::optional<std::int64_t> LastCounter(Counter counter) const {
    return counters_[static_cast<std::size_t>(counter)];
  }
  // Every value the run gave the counter, in order.
  std::vector<std::int64_t> CounterValues(Counter counter) const {
    const std::string prefix = std::string("counter ") + CounterName(counter) + " = ";
    std::vector<std::int64_t> values;
    for (const std::string& event : events_) {
      if (event.starts_with(prefix)) values.push_back(std::stoll(event.substr(prefix.size())));
    }
    return values;
  }
  // Result lines only: everything appended after the header line, without
  // the closing line.
  std::vector<std::string> HitLines() const {
    if (lines_.empty()) return {};
    auto end = lines_.end();
    if (lines_.size() > 1 && lines_.back() == kClosingText) --end;
    return {lines_.begin() + 1, end};
  }
  int OverlappingCalls() const { return overlaps_.load(); }

 private:
  // Marks one window call for its whole duration.
  class Call {
   public:
    explicit Call(RecordingWindow& window) : window_(window) {
      if (window_.inCall_.fetch_add(1) != 0) window_.overlaps_.fetch_add(1);
      window_.mutex_.lock();
    }
    ~Call() {
      window_.mutex_.unlock();
      window_.inCall_.fetch_sub(1);
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    RecordingWindow& window_;
  };

  void Record(std::string event) { events_.push_back(std::move(event)); }

  const RunRequest request_;
  std::int64_t trueAnswersLeft_ = std::numeric_limits<std::int64_t>::max();
  std::mutex mutex_;
  std::atomic<int> inCall_{0};
  std::atomic<int> overlaps_{0};
  std::vector<std::string> events_;
  std::vector<std::string> lines_;
  std::vector<std::pair<std::int64_t, std::int64_t>> progress_;
  std::optional<std::int64_t> counters_[8];
};

}  // namespace morvane::engine_test
