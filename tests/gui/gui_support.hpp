// SPDX-License-Identifier: MIT
#pragma once

#include "search/search_window.hpp"
#include "tests/support/recording_window.hpp"
#include "ui/main_form.hpp"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace morvane::gui_test {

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

// A window whose run can be held: at the chosen check of the run flag (the
// run checks it after every pass, the first after the first pass), the run
// waits until the test lets it go on or the flag is cleared (a stop, a
// close). A held run cannot end, however fast the engine is.
class HeldForm : public TMainForm {
 public:
  // Holds the run at its check number `check` (counted from 1 over the
  // window's life), once.
  void HoldAtCheck(std::int64_t check);
  // Whether the run waits at the hold.
  bool Held() const;
  // Lets a held run go on.
  void Release();

  bool IsRunning() override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::int64_t checks_ = 0;
  std::int64_t holdAt_ = -1;
  bool held_ = false;
};

// The engine's own run for the inputs that the window would send, on a
// recording window, with as many threads as the window's worker uses.
using morvane::test_support::RecordingWindow;
std::unique_ptr<RecordingWindow> RecordRun(const WindowInputs& inputs);

}  // namespace morvane::gui_test
