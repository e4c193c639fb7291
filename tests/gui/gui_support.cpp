// SPDX-License-Identifier: MIT
#include "gui_support.hpp"

#include "platform/application.hpp"
#include "search/expression_templates.hpp"
#include "search/search_run.hpp"
#include "tests/support/run_requests.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

namespace morvane::gui_test {
namespace {

// One application object for every test of the executable, on the real
// widgets of Qt's offscreen platform.
class QtEnvironment : public ::testing::Environment {
 public:
  // The platform variable must be set before the application object exists, because Qt chooses its
  // platform while that object is built.
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = new TApplication(argc_, argv_);
    application_->Initialize();
    application_->SetTitle(kTitle);
  }
  void TearDown() override {
    delete application_;
    application_ = nullptr;
  }

 private:
  // Qt needs argc and argv to stay valid as long as the application object lives, so they are
  // members and not locals of SetUp.
  int argc_ = 1;
  char name_[16] = "gui_test";
  char* argv_[2] = {name_, nullptr};
  TApplication* application_ = nullptr;
};

// Registers the environment during static initialization, before the tests run. googletest owns
// the object and deletes it.
[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

// Tests the condition before the time limit, so a condition that already holds succeeds without
// handling an event. Returns false once the limit has passed.
bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void ProcessEventsFor(std::chrono::milliseconds duration) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < duration.count())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

std::vector<std::string> MemoLines(const TMainForm& form) {
  std::vector<std::string> lines;
  const QString text = form.Memo->toPlainText();
  // Splitting an empty text would give one empty line, so an empty list is told apart by its line
  // count.
  if (form.Memo->LineCount() == 0) return lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
  return lines;
}

bool WindowIsIdle(const TMainForm& form) {
  return form.StartButton->Caption() == kIdleCaption && form.Year_Ed->isEnabled() &&
         form.Use_Factorial_CB->isEnabled();
}

std::map<morvane::Counter, std::string> CounterTexts(const TMainForm& form) {
  using morvane::Counter;
  return {{Counter::SignCombinations, form.Token_St->Caption()},
          {Counter::FactorialCombinations, form.Factorial_St->Caption()},
          {Counter::Candidates, form.ValCount->Caption()},
          {Counter::Placements, form.Hook_Count_St->Caption()},
          {Counter::OnePairHits, form.OnePair_ST->Caption()},
          {Counter::TwoPairHits, form.TwoPair_ST->Caption()},
          {Counter::ThreePairHits, form.Three_Pair_ST->Caption()},
          {Counter::FactorialHits, form.Fact_ST->Caption()}};
}

// Only fills in the controls; the caller clicks the start button.
void EnterInputs(TMainForm& form, const WindowInputs& inputs) {
  form.CB_Primer->setCurrentIndex(inputs.rowItem);
  form.Year_Ed->SetText(inputs.year);
  form.Razb_Ed->SetText(inputs.tolerance);
  form.One_Hook_Ch->setChecked(inputs.boxes.onePair);
  form.Two_Hooks_Ch->setChecked(inputs.boxes.twoPairs);
  form.Three_Hooks_Ch->setChecked(inputs.boxes.threePairs);
  form.Use_Factorial_CB->setChecked(inputs.boxes.factorials);
}

std::unique_ptr<RecordingWindow> RecordRun(const WindowInputs& inputs) {
  auto window = std::make_unique<RecordingWindow>(morvane::test_support::MakeRequest(
      inputs.rowItem, inputs.year, inputs.tolerance, inputs.boxes));
  // hardware_concurrency may return 0 when the number is unknown, and the run then gets one
  // thread.
  morvane::RunSearch(*window, std::max(1u, std::thread::hardware_concurrency()));
  return window;
}

// The number is compared for equality with a count that only grows, so a check that has already
// passed holds nothing.
void HeldForm::HoldAtCheck(std::int64_t check) {
  const std::lock_guard<std::mutex> lock(mutex_);
  holdAt_ = check;
}

bool HeldForm::Held() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

void HeldForm::Release() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
  }
  // Notified after the lock is dropped, so the woken thread can take the mutex at once.
  released_.notify_all();
}

// Counts the checks of the run and blocks inside the chosen one until Release is called or the run
// ends. The wait gives up the mutex, so Held and Release can be called meanwhile.
bool HeldForm::IsRunning() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (++checks_ == holdAt_) {
      // Each call of HoldAtCheck holds once.
      holdAt_ = -1;
      held_ = true;
      // A stop, a close or a new start ends the run without a word to the
      // hold: it looks every millisecond.
      while (held_ && TMainForm::IsRunning())
        released_.wait_for(lock, std::chrono::milliseconds(1));
      // Also needed when the run ended without Release, so that Held does not stay true.
      held_ = false;
    }
  }
  // Asked after the hold, so a stop made during it is seen by this very check.
  return TMainForm::IsRunning();
}

}  // namespace morvane::gui_test
