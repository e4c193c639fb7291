#pragma once

#include "search/search_window.hpp"
#include "ui/main_form.hpp"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gui_test {

inline constexpr const char* kTitle = "Morvane New Year Demo";
inline constexpr const char* kIdleCaption = "Запуск перебора вариантов";
inline constexpr const char* kRunningCaption = "Прервать перебор вариантов";

// Runs the window's event loop until done() holds; false when it did not
// within the limit (a guard against a hang, not a measure of speed).
bool ProcessEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(120));

// Runs the event loop for about this long.
void ProcessEventsFor(std::chrono::milliseconds duration);

std::vector<std::string> MemoLines(const TMainForm& form);

bool WindowIsIdle(const TMainForm& form);

// The eight counter labels, by counter.
std::map<morvane::Counter, std::string> CounterTexts(const TMainForm& form);

// Sets the window's inputs as a user would before a start.
struct WindowInputs {
  int rowItem = 6;
  std::string year = "10";
  std::string tolerance = "0";
  morvane::OptionBoxes boxes;
};
void EnterInputs(TMainForm& form, const WindowInputs& inputs);

// A window for the engine alone: answers BeginRun from fixed inputs and
// writes down what the run sends it.
class RecordingWindow : public morvane::SearchWindow {
 public:
  struct Event {
    enum Kind { kLine, kProgress } kind;
    std::string line;
  };

  explicit RecordingWindow(morvane::RunRequest request) : request_(std::move(request)) {}

  morvane::RunRequest BeginRun() override { return request_; }
  void SetYearText(const std::string& text) override { yearText = text; }
  void SetToleranceText(const std::string& text) override { toleranceText = text; }
  void SetCounter(morvane::Counter counter, std::int64_t value) override {
    counters[counter] = value;
  }
  void AppendLine(const std::string& line) override {
    lines.push_back(line);
    events.push_back({Event::kLine, line});
  }
  bool IsRunning() override { return true; }
  void ReportProgress(std::int64_t total, std::int64_t evaluated) override {
    lastTotal = total;
    lastEvaluated = evaluated;
    events.push_back({Event::kProgress, {}});
  }
  void EndRun() override { ended = true; }

  std::vector<std::string> lines;
  std::vector<Event> events;
  std::map<morvane::Counter, std::int64_t> counters;
  std::string yearText;
  std::string toleranceText;
  std::int64_t lastTotal = -1;
  std::int64_t lastEvaluated = -1;
  bool ended = false;

 private:
  morvane::RunRequest request_;
};

// The engine's own run for the inputs that the window would send.
void RecordRun(RecordingWindow& window);

}  // namespace gui_test
