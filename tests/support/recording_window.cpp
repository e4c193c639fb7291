// SPDX-License-Identifier: MIT
#include "tests/support/recording_window.hpp"

#include "search/search_run.hpp"

#include <stdexcept>

namespace morvane::test_support {

// Records the calls a run makes on its window and plays back scripted answers. Each window method
// takes a Guard, stores the call through Record both as a structured Call and as readable text,
// and then updates the collection that the accessors read. IsRunning and ReportProgress also use
// up a countdown each, which lets a test stop or refuse a run at a chosen point. The query methods
// at the end take no lock, so they rely on the run being over.
const char* CounterName(Counter counter) {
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
  // Reached only by a value that is none of the enumerators, such as one cast from an integer.
  throw std::out_of_range("no such counter");
}

std::string LineEvent(std::string_view line) { return "line: " + std::string(line); }

std::string CounterEvent(Counter counter, std::int64_t value) {
  return std::string("counter ") + CounterName(counter) + " = " + std::to_string(value);
}

std::string ProgressEvent(std::int64_t evaluated, std::int64_t total) {
  return "progress " + std::to_string(evaluated) + "/" + std::to_string(total);
}

std::string RunningEvent(bool running) { return running ? "running? yes" : "running? no"; }

RecordingWindow::Guard::Guard(RecordingWindow& window) : window_(window) {
  // Counted before locking: a second call that arrives while another is inside sees a nonzero
  // count. After the lock the calls would be serialized and no overlap could show.
  if (window_.inCall_.fetch_add(1) != 0) window_.overlaps_.fetch_add(1);
  window_.mutex_.lock();
}

RecordingWindow::Guard::~Guard() {
  window_.mutex_.unlock();
  window_.inCall_.fetch_sub(1);
}

// Callers hold a Guard here. Both vectors grow together, so the same index means the same call in
// each.
void RecordingWindow::Record(Call call, std::string event) {
  calls_.push_back(std::move(call));
  events_.push_back(std::move(event));
}

RunRequest RecordingWindow::BeginRun() {
  Guard guard(*this);
  Record({Call::kBegin, {}}, kBeginEvent);
  return request();
}

void RecordingWindow::SetYearText(const std::string& text) {
  Guard guard(*this);
  Record({Call::kYearText, text}, "year text " + text);
  yearText_ = text;
}

void RecordingWindow::SetToleranceText(const std::string& text) {
  Guard guard(*this);
  Record({Call::kToleranceText, text}, "tolerance text " + text);
  toleranceText_ = text;
}

void RecordingWindow::SetCounter(Counter counter, std::int64_t value) {
  Guard guard(*this);
  Record({Call::kCounter, {}, counter, value}, CounterEvent(counter, value));
  counters_[static_cast<std::size_t>(counter)] = value;
}

void RecordingWindow::AppendLine(const std::string& line) {
  Guard guard(*this);
  Record({Call::kLine, line}, LineEvent(line));
  lines_.push_back(line);
}

bool RecordingWindow::IsRunning() {
  Guard guard(*this);
  // After StopAfterRunningChecks(2) the answers are yes, yes, then no from there on.
  const bool running = trueAnswersLeft_ > 0;
  if (running) --trueAnswersLeft_;
  Record({Call::kRunning, {}, {}, running}, RunningEvent(running));
  return running;
}

bool RecordingWindow::ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) {
  Guard guard(*this);
  const bool taken = handOffsLeft_ > 0;
  if (taken) --handOffsLeft_;
  // The window call passes the total first, but the record, the event and progress_ put evaluated
  // first.
  Record({Call::kProgress, {}, {}, evaluated, totalVariants, taken},
         ProgressEvent(evaluated, totalVariants) + (taken ? "" : " refused"));
  progress_.emplace_back(evaluated, totalVariants);
  return taken;
}

void RecordingWindow::EndRun() {
  Guard guard(*this);
  Record({Call::kEnd, {}}, kEndEvent);
}

std::vector<std::int64_t> RecordingWindow::CounterValues(Counter counter) const {
  std::vector<std::int64_t> values;
  for (const Call& call : calls_) {
    if (call.kind == Call::kCounter && call.counter == counter) values.push_back(call.value);
  }
  return values;
}

std::vector<std::string> RecordingWindow::HitLines() const {
  if (lines_.empty()) return {};
  auto end = lines_.end();
  // The first line counts as the header whatever it says. The size check matters when the closing
  // line is the only one: dropping it too would put the end before the start of the range.
  if (lines_.size() > 1 && lines_.back() == kClosingLine) --end;
  return {lines_.begin() + 1, end};
}

}  // namespace morvane::test_support
