// SPDX-License-Identifier: MIT
// Whole runs through the window: the real engine on the real worker, with
// every window call carried out on the window's thread.

#include "gui_support.hpp"
#include "platform/exception.hpp"
#include "platform/thread.hpp"
#include "search/expression_templates.hpp"
#include "search/search_run.hpp"
#include "ui/main_form.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace morvane {
namespace {

using gui_test::HoldingForm;
using gui_test::MemoLines;
using gui_test::ProcessEventsUntil;
using gui_test::RunPoint;
using gui_test::UserStep;
using gui_test::WindowInputs;
using gui_test::WindowIsIdle;
using gui_test::WindowState;
using morvane::Counter;

// Row 6 with every box, 2020 +- 2020: some 205,000 lines over 1024 passes of
// up to 497 lines; the list is emptied at twenty hand-offs, the first of them
// the 22nd.
const WindowInputs kDenseRun{4, "2020", "2020", {true, true, true, true}};
// Row 8 with one pair: 16384 short passes, a few lines among them.
const WindowInputs kSparseRun{2, "100", "0", {true, false, false, false}};
// Row 4 plain: 64 passes, seven lines.
const WindowInputs kTinyRun{6, "10", "0", {false, false, false, false}};

// The engine's runs of the first two, each recorded once for all the tests.
const gui_test::RecordingWindow& DenseRun() {
  static const auto run = gui_test::RecordRun(kDenseRun);
  return *run;
}
const gui_test::RecordingWindow& SparseRun() {
  static const auto run = gui_test::RecordRun(kSparseRun);
  return *run;
}

struct WholeRunCase {
  const char* name;
  WindowInputs inputs;
  int prefilledLines = 0;  // lines already in the list before the start
};

class WholeRunTest : public ::testing::TestWithParam<WholeRunCase> {};

TEST_P(WholeRunTest, WindowShowsExactlyWhatTheEngineProduces) {
  const WholeRunCase& c = GetParam();

  const auto recorded = gui_test::RecordRun(c.inputs);
  const gui_test::RecordingWindow& engine = *recorded;
  ASSERT_TRUE(engine.Ended());
  ASSERT_FALSE(engine.Lines().empty());
  ASSERT_FALSE(engine.Progress().empty());
  WindowState before;
  before.lines.assign(static_cast<std::size_t>(c.prefilledLines), "filler");

  TMainForm form;
  form.show();
  gui_test::EnterInputs(form, c.inputs);
  if (c.prefilledLines > 0) {
    QStringList filler;
    for (int i = 0; i < c.prefilledLines; ++i) filler << QStringLiteral("filler");
    form.Memo->setPlainText(filler.join(QLatin1Char('\n')));
  }
  form.StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return WindowIsIdle(form); }));

  EXPECT_TRUE(gui_test::ShowsState(form, gui_test::AfterRun(before, engine)));
  EXPECT_FALSE(MainFormProbe::RunFlag(form));
  EXPECT_EQ(form.Year_Ed->Text(), engine.YearText().value_or(c.inputs.year));
  EXPECT_EQ(form.Razb_Ed->Text(), engine.ToleranceText().value_or(c.inputs.tolerance));
  // Totals this small show on the bar unscaled.
  const auto [lastEvaluated, lastTotal] = engine.Progress().back();
  EXPECT_EQ(form.PB->maximum(), std::max<std::int64_t>(lastTotal, 1));
  EXPECT_EQ(form.PB->value(), lastTotal == 0 ? 0 : lastEvaluated);
  // The run loaded the row's template into the window's copy as well.
  EXPECT_EQ(MainFormProbe::TemplateText(form), morvane::ExpressionTemplate(c.inputs.rowItem));
  form.close();
}

INSTANTIATE_TEST_SUITE_P(
    RowFourDownToOne, WholeRunTest,
    ::testing::Values(
        WholeRunCase{"plain", {6, "10", "0", {false, false, false, false}}},
        WholeRunCase{"factorials", {6, "10", "0", {false, false, false, true}}},
        WholeRunCase{"one_pair", {6, "10", "0", {true, false, false, false}}},
        WholeRunCase{"two_pairs", {6, "10", "0", {false, true, false, false}}},
        WholeRunCase{"three_pairs", {6, "10", "0", {false, false, true, false}}},
        WholeRunCase{"one_pair_factorials", {6, "10", "0", {true, false, false, true}}},
        WholeRunCase{"all_boxes", {6, "10", "0", {true, true, true, true}}},
        WholeRunCase{"all_boxes_tolerance_5", {6, "10", "5", {true, true, true, true}}},
        WholeRunCase{"corrected_inputs", {6, "-10", "x", {true, false, false, true}}},
        WholeRunCase{"full_list_emptied_at_first_hand_off",
                     {6, "10", "0", {true, true, false, true}},
                     10000},
        // Some seventeen thousand lines: the list is emptied within the run,
        // and the search runs ahead of the window.
        WholeRunCase{"list_emptied_during_the_run", {5, "2020", "2020", {true, true, false, true}}},
        // The list is emptied twenty times, mostly between two of the
        // window's catch-ups.
        WholeRunCase{"row_6_every_box_list_emptied_again_and_again", kDenseRun}),
    [](const ::testing::TestParamInfo<WholeRunCase>& info) { return info.param.name; });

// The lines of a pass, numbered from 1 as its hand-off is.
std::size_t LinesOfPass(const gui_test::RecordingWindow& engine, std::size_t pass) {
  using Call = gui_test::RecordingWindow::Call;
  std::size_t handOffs = 0;
  std::size_t lines = 0;
  for (const Call& call : engine.Calls()) {
    if (call.kind == Call::kProgress && ++handOffs == pass) break;
    if (call.kind == Call::kLine && handOffs + 1 == pass) ++lines;
  }
  return lines;
}

// The run's last line, the closing line.
constexpr std::size_t kClosingLineNumber = 0;

// A user's action while the run is held at a point of what it sends: the
// worker waits there on its own thread while the window's thread acts.
struct ActionCase {
  const char* name;
  UserStep step;  // a line numbered kClosingLineNumber is the closing line
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class ActionAmidARunTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ActionAmidARunTest, WindowEndsAsTheRulesSay) {
  UserStep step = GetParam().step;
  const bool stop = step.action == UserStep::kStop;
  const gui_test::RecordingWindow& engine = DenseRun();
  if (step.at.kind == RunPoint::kLine && step.at.number == kClosingLineNumber) {
    step.at.number = engine.Lines().size();
    ASSERT_EQ(engine.Lines().back(), morvane::kClosingLine);
  }
  if (stop && step.at.kind == RunPoint::kHandOff) {
    ASSERT_GT(LinesOfPass(engine, step.at.number + 1), 0u) << "a pass too many would not show";
  }
  const WindowState expected = gui_test::AfterRun({}, engine, step);

  HoldingForm form;
  form.show();
  gui_test::EnterInputs(form, kDenseRun);
  form.HoldAt(step.at,
              stop ? HoldingForm::Until::kReleasedOrStopped : HoldingForm::Until::kReleased);
  form.StartButton->click();
  ASSERT_TRUE(form.WaitUntilHeld());
  ASSERT_FALSE(WindowIsIdle(form));
  if (stop) {
    const std::size_t takenBefore = form.HandOffsTaken();
    form.StartButton->click();
    // At once, before the event loop has run again.
    EXPECT_EQ(MemoLines(form).back(), morvane::kInterruptionLine);
    EXPECT_TRUE(WindowIsIdle(form));
    const int barAtStop = form.PB->value();
    // Closing waits for the pass under way; its hand-off is not taken.
    form.close();
    EXPECT_EQ(form.HandOffsTaken(), takenBefore);
    EXPECT_EQ(form.PB->value(), barAtStop);
  } else {
    QTest::mouseDClick(form.Memo->viewport(), Qt::LeftButton);
    EXPECT_EQ(form.Memo->LineCount(), 0) << "emptied at once";
    form.Release();
    ASSERT_TRUE(ProcessEventsUntil([&] { return WindowIsIdle(form); }));
    form.close();
  }
  EXPECT_TRUE(gui_test::ShowsState(form, expected));
}

INSTANTIATE_TEST_SUITE_P(
    RowSixEveryBox, ActionAmidARunTest,
    ::testing::Values(
        // A run stopped before its header is not shown at all.
        ActionCase{"stop_before_the_header", {UserStep::kStop, {RunPoint::kLine, 1}}},
        ActionCase{"stop_amid_a_pass_after_many_clearings",
                   {UserStep::kStop, {RunPoint::kLine, 150000}}},
        // The hand-off had passed the run's flag test when the stop came: it
        // must not be taken, empty the list or let another pass follow.
        ActionCase{"stop_at_a_hand_off_that_would_empty_the_list",
                   {UserStep::kStop, {RunPoint::kHandOff, 22}}},
        ActionCase{"stop_at_a_hand_off_after_many_clearings",
                   {UserStep::kStop, {RunPoint::kHandOff, 500}}},
        // The last pass has been handed off; the closing line is kept out.
        ActionCase{"stop_at_the_closing_line",
                   {UserStep::kStop, {RunPoint::kLine, kClosingLineNumber}}},
        // The run is complete; the stop comes too late to change that.
        ActionCase{"stop_after_the_closing_line", {UserStep::kStop, {RunPoint::kEnd, 1}}},
        ActionCase{"double_click_before_any_clearing",
                   {UserStep::kDoubleClick, {RunPoint::kLine, 5000}}},
        ActionCase{"double_click_after_many_clearings",
                   {UserStep::kDoubleClick, {RunPoint::kLine, 150000}}},
        ActionCase{"double_click_at_a_hand_off_that_would_empty_the_list",
                   {UserStep::kDoubleClick, {RunPoint::kHandOff, 22}}}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return info.param.name; });

// Closing at a point of the run: the window waits for the pass under way,
// carrying out its synchronised calls, and never deadlocks.
class CloseAmidARunTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(CloseAmidARunTest, WindowWaitsForThePassUnderWayAndClosesIdle) {
  UserStep step = GetParam().step;
  const gui_test::RecordingWindow& engine = SparseRun();
  if (step.at.kind == RunPoint::kLine && step.at.number == kClosingLineNumber)
    step.at.number = engine.Lines().size();

  HoldingForm form;
  form.show();
  gui_test::EnterInputs(form, kSparseRun);
  form.HoldAt(step.at);
  form.StartButton->click();
  ASSERT_TRUE(form.WaitUntilHeld());
  form.close();

  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(MainFormProbe::HoldsWorker(form));
  EXPECT_FALSE(MainFormProbe::RunFlag(form));
  EXPECT_TRUE(gui_test::ShowsState(form, gui_test::AfterRun({}, engine, step)));
  // A run that a close cut short leaves the window as it stood.
  const std::vector<std::string> lines = MemoLines(form);
  EXPECT_EQ(WindowIsIdle(form), !lines.empty() && lines.back() == morvane::kClosingLine);
}

INSTANTIATE_TEST_SUITE_P(
    RowEightOnePair, CloseAmidARunTest,
    ::testing::Values(
        ActionCase{"close_before_the_header", {UserStep::kClose, {RunPoint::kLine, 1}}},
        ActionCase{"close_at_the_first_hand_off", {UserStep::kClose, {RunPoint::kHandOff, 1}}},
        ActionCase{"close_at_a_hit_line", {UserStep::kClose, {RunPoint::kLine, 60}}},
        ActionCase{"close_some_passes_on", {UserStep::kClose, {RunPoint::kHandOff, 5000}}},
        // The closing line is kept out, and the run's last call, which waits
        // for the window's thread, is carried out while that thread waits for
        // the worker.
        ActionCase{"close_at_the_closing_line",
                   {UserStep::kClose, {RunPoint::kLine, kClosingLineNumber}}},
        ActionCase{"close_after_the_closing_line", {UserStep::kClose, {RunPoint::kEnd, 1}}}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return info.param.name; });

TEST(WindowCloseTest, ClosingRightAfterTheStartShowsNothingOfTheRun) {
  // The worker may or may not have begun the run: either way it is closed
  // before its header.
  TMainForm form;
  form.show();
  gui_test::EnterInputs(form, kSparseRun);
  form.StartButton->click();
  form.close();
  EXPECT_FALSE(MainFormProbe::HoldsWorker(form));
  EXPECT_EQ(form.Memo->LineCount(), 0);
}

TEST(WindowCloseTest, ClosingWhileIdleStopsTheWorker) {
  TMainForm form;
  form.show();
  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(MainFormProbe::HoldsWorker(form));
}

class WindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override { form_.show(); }
  void TearDown() override { form_.close(); }
  HoldingForm& form() { return form_; }

 private:
  HoldingForm form_;
};

TEST_F(WindowRunTest, StartResetsOnlyTheHitLabels) {
  gui_test::EnterInputs(form(), {6, "10", "3", {true, true, false, true}});
  form().StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return WindowIsIdle(form()); }));
  const auto before = gui_test::CounterTexts(form());
  ASSERT_NE(before.at(Counter::OnePairHits), "0");
  ASSERT_NE(before.at(Counter::FactorialHits), "0");

  // Checked before the worker has had the window's thread for anything.
  form().StartButton->click();
  const auto after = gui_test::CounterTexts(form());
  for (Counter hit :
       {Counter::OnePairHits, Counter::TwoPairHits, Counter::ThreePairHits, Counter::FactorialHits})
    EXPECT_EQ(after.at(hit), "0") << static_cast<int>(hit);
  for (Counter kept : {Counter::SignCombinations, Counter::FactorialCombinations,
                       Counter::Candidates, Counter::Placements})
    EXPECT_EQ(after.at(kept), before.at(kept)) << static_cast<int>(kept);
  ASSERT_TRUE(ProcessEventsUntil([&] { return WindowIsIdle(form()); }));
}

TEST_F(WindowRunTest, StopThenStartAgainBeginsAFreshRun) {
  // The stopped run is held amid a pass until the new start has been made:
  // the rest of its pass still comes, and nothing of it changes the new
  // run's counters.
  const auto tiny = gui_test::RecordRun(kTinyRun);
  const UserStep stop{UserStep::kStop, {RunPoint::kLine, 3000}};
  const WindowState expected = gui_test::AfterRun(gui_test::AfterRun({}, DenseRun(), stop), *tiny);

  gui_test::EnterInputs(form(), kDenseRun);
  form().HoldAt(stop.at, HoldingForm::Until::kReleased);
  form().StartButton->click();
  ASSERT_TRUE(form().WaitUntilHeld());
  form().StartButton->click();
  ASSERT_TRUE(WindowIsIdle(form()));
  gui_test::EnterInputs(form(), kTinyRun);
  form().StartButton->click();
  form().Release();
  ASSERT_TRUE(ProcessEventsUntil([&] { return WindowIsIdle(form()); }));

  EXPECT_TRUE(gui_test::ShowsState(form(), expected));
  EXPECT_EQ(form().Token_St->Caption(), "64");
  EXPECT_EQ(MemoLines(form()).back(), morvane::kClosingLine);
}

TEST_F(WindowRunTest, RowChosenDuringARunIsForTheNextRun) {
  const gui_test::RecordingWindow& first = SparseRun();
  WindowInputs next = kSparseRun;
  next.rowItem = 6;
  const auto second = gui_test::RecordRun(next);

  gui_test::EnterInputs(form(), kSparseRun);
  form().HoldAt({RunPoint::kHandOff, 1}, HoldingForm::Until::kReleased);
  form().StartButton->click();
  ASSERT_TRUE(form().WaitUntilHeld());
  form().CB_Primer->setCurrentIndex(6);
  EXPECT_EQ(MainFormProbe::TemplateText(form()), morvane::ExpressionTemplate(6));
  form().Release();
  ASSERT_TRUE(ProcessEventsUntil([&] { return WindowIsIdle(form()); }));
  // The run went on with its own row: 8..1 has 7 sign slots.
  EXPECT_TRUE(gui_test::ShowsState(form(), gui_test::AfterRun({}, first)));
  EXPECT_EQ(form().Token_St->Caption(), "16384");

  form().StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return WindowIsIdle(form()); }));
  EXPECT_TRUE(
      gui_test::ShowsState(form(), gui_test::AfterRun(gui_test::AfterRun({}, first), *second)));
  EXPECT_EQ(form().Token_St->Caption(), "64");
}

// A window whose counter label fails once in the window's thread, as a
// control that has gone wrong would.
class FailingForm : public TMainForm {
 public:
  void SetCounter(Counter counter, std::int64_t value) override {
    if (failNext) {
      TThread::Synchronize([this] {
        failNext = false;
        throw Exception("counter label lost");
      });
    }
    TMainForm::SetCounter(counter, value);
  }
  bool failNext = true;
};

TEST(WindowErrorTest, ErrorEscapingARunIsShownAndTheWorkerStaysReady) {
  FailingForm form;
  form.show();
  gui_test::EnterInputs(form, {6, "10", "0", {true, false, false, false}});

  std::string title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      title = box->windowTitle().toStdString();
      text = box->text().toStdString();
      icon = box->icon();
      box->accept();
    }
  });
  watcher.start(10);

  form.StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !text.empty(); }));
  EXPECT_EQ(title, gui_test::kTitle);
  EXPECT_EQ(text, "counter label lost");
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_TRUE(WindowIsIdle(form));

  // The next start runs to its end on the same worker.
  form.Memo->Clear();
  form.StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return WindowIsIdle(form); }));
  EXPECT_EQ(MemoLines(form).back(), morvane::kClosingLine);
  form.close();
}

}  // namespace
}  // namespace morvane
