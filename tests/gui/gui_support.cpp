// SPDX-License-Identifier: MIT
#include "gui_support.hpp"

#include "platform/application.hpp"
#include "search/expression_templates.hpp"
#include "search/search_run.hpp"
#include "tests/support/run_requests.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace morvane::gui_test {
namespace {

// One application object for every test of the executable, on the real
// widgets of Qt's offscreen platform.
class QtEnvironment : public ::testing::Environment {
 public:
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
  int argc_ = 1;
  char name_[16] = "gui_test";
  char* argv_[2] = {name_, nullptr};
  TApplication* application_ = nullptr;
};

[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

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
  morvane::RunSearch(*window, std::max(1u, std::thread::hardware_concurrency()));
  return window;
}

HoldingForm::~HoldingForm() {
  // The worker must be gone before this part of the window is.
  Release();
  close();
}

void HoldingForm::HoldAt(RunPoint point, Until until) {
  std::lock_guard lock(mutex_);
  point_ = point;
  until_ = until;
  released_ = false;
}

bool HoldingForm::WaitUntilHeld() {
  return ProcessEventsUntil([this] { return Held(); });
}

bool HoldingForm::Held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

void HoldingForm::Release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  releasedChanged_.notify_all();
}

std::size_t HoldingForm::HandOffsTaken() const {
  std::lock_guard lock(mutex_);
  return taken_;
}

void HoldingForm::AppendLine(const std::string& line) {
  HoldIfAt(RunPoint::kLine);
  TMainForm::AppendLine(line);
}

void HoldingForm::AppendHits(const morvane::HitLines& hits, morvane::HitCounts& counts) {
  std::size_t before = hits.size();  // lines ahead of the point in this block
  {
    std::lock_guard lock(mutex_);
    if (point_ && point_->kind == RunPoint::kLine && point_->number > lines_ &&
        point_->number <= lines_ + hits.size())
      before = point_->number - lines_ - 1;
    lines_ += before;
  }
  if (before == hits.size()) {
    TMainForm::AppendHits(hits, counts);
    return;
  }
  morvane::HitLines ahead;
  morvane::HitLines rest;
  for (std::size_t i = 0; i < hits.size(); ++i)
    (i < before ? ahead : rest).Append(hits.Line(i), hits.Kinds(i));
  if (!ahead.empty()) TMainForm::AppendHits(ahead, counts);
  HoldIfAt(RunPoint::kLine);  // counts the point's own line
  {
    std::lock_guard lock(mutex_);
    lines_ += rest.size() - 1;
  }
  TMainForm::AppendHits(rest, counts);
}

bool HoldingForm::ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) {
  HoldIfAt(RunPoint::kHandOff);
  const bool taken = TMainForm::ReportProgress(totalVariants, evaluated);
  std::lock_guard lock(mutex_);
  if (taken) ++taken_;
  return taken;
}

void HoldingForm::EndRun() {
  HoldIfAt(RunPoint::kEnd);
  TMainForm::EndRun();
}

void HoldingForm::HoldIfAt(RunPoint::Kind kind) {
  std::unique_lock lock(mutex_);
  std::size_t* const counts[] = {&lines_, &handOffs_, &ends_};
  const std::size_t number = ++*counts[kind];
  if (!point_ || point_->kind != kind || point_->number != number) return;
  held_ = true;
  // The end hands nothing off: there a stop shows in the run flag, which goes
  // down before the stop's step, but the end is carried out on the window's
  // thread and so after it.
  const auto stopped = [&] {
    return kind == RunPoint::kEnd ? !MainFormProbe::RunFlag(*this) : !IsRunning();
  };
  if (until_ == Until::kReleased) {
    releasedChanged_.wait(lock, [this] { return released_; });
  } else {
    // Nothing tells this thread of a stop: it looks again every millisecond.
    while (!released_ && !stopped()) releasedChanged_.wait_for(lock, std::chrono::milliseconds(1));
  }
  held_ = false;
  point_.reset();
}

WindowState::WindowState() {
  for (std::size_t i = 0; i < kCounterCount; ++i) counters[static_cast<Counter>(i)] = 0;
}

WindowState AfterRun(WindowState window, const RecordingWindow& run, std::optional<UserStep> step) {
  using Call = RecordingWindow::Call;
  for (Counter hits :
       {Counter::OnePairHits, Counter::TwoPairHits, Counter::ThreePairHits, Counter::FactorialHits})
    window.counters[hits] = 0;
  bool stopped = false;
  const auto actAt = [&](RunPoint::Kind kind, std::size_t number) {
    if (!step || step->at.kind != kind || step->at.number != number) return;
    switch (step->action) {
      case UserStep::kStop:
        window.lines.push_back(kInterruptionLine);
        stopped = true;
        break;
      case UserStep::kClose:
        stopped = true;
        break;
      case UserStep::kDoubleClick:
        window.lines.clear();
        break;
    }
  };
  std::size_t lines = 0;
  std::size_t handOffs = 0;
  std::size_t ends = 0;
  for (const Call& call : run.Calls()) {
    if (call.kind == Call::kCounter) {
      window.counters[call.counter] = call.value;
    } else if (call.kind == Call::kLine) {
      actAt(RunPoint::kLine, ++lines);
      if (stopped && (lines == 1 || call.text == kClosingLine)) break;
      window.lines.push_back(call.text);
    } else if (call.kind == Call::kProgress) {
      actAt(RunPoint::kHandOff, ++handOffs);
      if (stopped) break;
      if (window.lines.size() > 10000) window.lines.clear();
    } else if (call.kind == Call::kEnd) {
      actAt(RunPoint::kEnd, ++ends);
    }
  }
  return window;
}

::testing::AssertionResult ShowsState(const TMainForm& form, const WindowState& state) {
  const std::vector<std::string> lines = MemoLines(form);
  const std::size_t common = std::min(lines.size(), state.lines.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (lines[i] != state.lines[i]) {
      return ::testing::AssertionFailure() << "line " << i << " of " << lines.size() << " is «"
                                           << lines[i] << "», expected «" << state.lines[i] << "»";
    }
  }
  if (lines.size() != state.lines.size()) {
    const bool longer = lines.size() > state.lines.size();
    return ::testing::AssertionFailure()
           << lines.size() << " lines, expected " << state.lines.size() << "; the first "
           << (longer ? "extra" : "missing") << " one: «"
           << (longer ? lines[common] : state.lines[common]) << "»";
  }
  const std::map<Counter, std::string> texts = CounterTexts(form);
  for (const auto& [counter, value] : state.counters) {
    if (texts.at(counter) != std::to_string(value)) {
      return ::testing::AssertionFailure()
             << "counter " << test_support::CounterName(counter) << " reads " << texts.at(counter)
             << ", expected " << value;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace morvane::gui_test
