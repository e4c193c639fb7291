// SPDX-License-Identifier: MIT
#pragma once

#include "search/search_window.hpp"
#include "tests/support/recording_window.hpp"
#include "ui/main_form.hpp"

#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The window's own state, read only, where no behaviour of the window shows it.
class MainFormProbe {
 public:
  static bool HoldsWorker(const TMainForm& form) { return form.SearchThread != nullptr; }
  static bool RunFlag(const TMainForm& form) { return form.Running.load(); }
  static std::string TemplateText(const TMainForm& form) { return form.TemplateText.data(); }
  static std::uint16_t TemplateLength(const TMainForm& form) { return form.TemplateLength; }
};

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

// The engine's own run for the inputs that the window would send, on a
// recording window, with as many threads as the window's worker uses.
using morvane::test_support::RecordingWindow;
std::unique_ptr<RecordingWindow> RecordRun(const WindowInputs& inputs);

// A point of what a run sends, numbered from 1 in the order it comes: its
// lines (the header first, the closing line last), its hand-offs, or its end
// after the closing line.
struct RunPoint {
  enum Kind { kLine, kHandOff, kEnd } kind;
  std::size_t number;
};

// The window with a seam: the run can be held at a point, counted over the
// window's life. The worker's thread then waits there, inside none of the
// window's calls, while the window's thread goes on; it goes on when the test
// releases it or, unless held until released, once a stop or a close has
// come: once the window no longer takes the run's hand-offs, or at the end,
// once the run flag is down.
class HoldingForm : public TMainForm {
 public:
  enum class Until { kReleased, kReleasedOrStopped };

  ~HoldingForm() override;

  void HoldAt(RunPoint point, Until until = Until::kReleasedOrStopped);
  // Runs the event loop until the run waits at the point; false if it never does.
  bool WaitUntilHeld();
  bool Held() const;
  void Release();
  // The hand-offs that the window took.
  std::size_t HandOffsTaken() const;

  void AppendLine(const std::string& line) override;
  // A block that holds the point is split there: the run waits with the
  // lines before it shown and the rest still to come.
  void AppendHits(const morvane::HitLines& hits, morvane::HitCounts& counts) override;
  bool ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) override;
  void EndRun() override;

 private:
  // Counts the point of that kind that the run has reached, and holds it
  // there if it is the one asked for.
  void HoldIfAt(RunPoint::Kind kind);

  mutable std::mutex mutex_;
  std::condition_variable releasedChanged_;
  std::optional<RunPoint> point_;
  Until until_ = Until::kReleasedOrStopped;
  bool held_ = false;
  bool released_ = false;
  std::size_t lines_ = 0;
  std::size_t handOffs_ = 0;
  std::size_t ends_ = 0;
  std::size_t taken_ = 0;
};

// What the user does at a point of a run.
struct UserStep {
  enum Action { kStop, kClose, kDoubleClick } action;
  RunPoint at;
};

// The list and the counters of a window, as the rules say they stand.
struct WindowState {
  WindowState();
  std::vector<std::string> lines;
  std::map<Counter, std::int64_t> counters;  // a fresh window's: all 0
};

// The window after a start click and the recorded run, with a step of the
// user's at a point of it: the run's lines as they come, the list emptied at
// every hand-off that finds it holding more than 10000 lines, and the last
// value of every counter. A stop or a close lets the pass under way finish,
// takes its hand-off no more, and keeps out a header or a closing line still
// to come; a double click empties the list and the run goes on.
WindowState AfterRun(WindowState before, const RecordingWindow& run,
                     std::optional<UserStep> step = std::nullopt);

// Whether the window's list and counter labels are the state's; names the
// first line that differs rather than printing both lists.
::testing::AssertionResult ShowsState(const TMainForm& form, const WindowState& state);

}  // namespace gui_test
}  // namespace morvane
