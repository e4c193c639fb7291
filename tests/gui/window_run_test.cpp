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
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvane {
namespace {

using gui_test::HeldForm;
using gui_test::MemoLines;
using gui_test::ProcessEventsUntil;
using gui_test::WindowInputs;
using gui_test::WindowIsIdle;
using morvane::Counter;

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Runs of a quarter million passes, which the tests hold (HeldForm) so that
// they last as long as the test needs: one with hits in a tenth of its
// passes or so, one with a few hundred hits in all.
const WindowInputs kManyHitsRun{0, "100", "0", {true, true, true, true}};
const WindowInputs kFewHitsRun{0, "100", "0", {false, true, true, true}};
// A run of some sixteen thousand short passes, over within a second or so.
const WindowInputs kShortRun{2, "100", "0", {true, false, false, false}};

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

  // What the list holds at the end: the engine's lines, with the list
  // emptied at every hand-off that finds more than 10000 lines.
  std::vector<std::string> expectedLines(static_cast<std::size_t>(c.prefilledLines), "filler");
  for (const auto& call : engine.Calls()) {
    if (call.kind == gui_test::RecordingWindow::Call::kLine)
      expectedLines.push_back(call.text);
    else if (call.kind == gui_test::RecordingWindow::Call::kProgress && expectedLines.size() > 10000)
      expectedLines.clear();
  }

  TMainForm form;
  form.show();
  gui_test::EnterInputs(form, c.inputs);
  if (c.prefilledLines > 0) {
    QStringList filler;
    for (int i = 0; i < c.prefilledLines; ++i) filler << QStringLiteral("filler");
    form.Memo->setPlainText(filler.join(QLatin1Char('\n')));
  }
  form.StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !form.Running.load(); }));

  EXPECT_EQ(MemoLines(form), expectedLines);
  EXPECT_TRUE(WindowIsIdle(form));
  const auto counters = gui_test::CounterTexts(form);
  for (const auto& [counter, text] : counters) {
    EXPECT_EQ(text, std::to_string(engine.LastCounter(counter).value_or(0)))
        << "counter " << static_cast<int>(counter);
  }
  EXPECT_EQ(form.Year_Ed->Text(), engine.YearText().value_or(c.inputs.year));
  EXPECT_EQ(form.Razb_Ed->Text(), engine.ToleranceText().value_or(c.inputs.tolerance));
  const auto [lastEvaluated, lastTotal] = engine.Progress().back();
  EXPECT_EQ(form.TotalVariants, lastTotal);
  EXPECT_EQ(form.EvaluatedShown, lastEvaluated);
  EXPECT_EQ(form.PB->value(), lastTotal == 0 ? 0 : lastEvaluated);
  // The run loaded the row's template into the window's copy as well.
  EXPECT_EQ(std::string(form.TemplateText.data()),
            std::string(morvane::ExpressionTemplate(c.inputs.rowItem)));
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
        // Some 205,000 lines over 1024 passes: the list is emptied twenty
        // times, mostly between two of the window's catch-ups.
        WholeRunCase{"row_6_every_box_list_emptied_again_and_again",
                     {4, "2020", "2020", {true, true, true, true}}}),
    [](const ::testing::TestParamInfo<WholeRunCase>& info) { return info.param.name; });

// A user's action at the moment the run sends a given line, carried out on
// the window's thread while the search waits: a stop click or a double click
// in a run that empties the list again and again. The list must end as one
// update per pass would leave it.
struct ActionCase {
  const char* name;
  bool stop;           // else a double click on the list
  std::size_t atLine;  // the run's lines counted from 1, the header first
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class ActionAmidARunTest : public ::testing::TestWithParam<ActionCase> {};

class ActingForm : public TMainForm {
 public:
  void AppendLine(const std::string& line) override {
    if (++sent_ == actAt) TThread::Synchronize(act);
    TMainForm::AppendLine(line);
  }
  std::size_t actAt = 0;
  std::function<void()> act;

 private:
  std::size_t sent_ = 0;
};

TEST_P(ActionAmidARunTest, ListEndsAsOneUpdatePerPassLeavesIt) {
  const ActionCase& c = GetParam();
  const WindowInputs inputs{4, "2020", "2020", {true, true, true, true}};
  const auto recorded = gui_test::RecordRun(inputs);
  const gui_test::RecordingWindow& engine = *recorded;
  ASSERT_GT(engine.Lines().size(), c.atLine + 20000) << "the list must be emptied after the action";

  // A stop lets the pass under way finish and hands it off no more; a
  // double click empties the list and the run goes on.
  std::vector<std::string> expected;
  std::size_t lines = 0;
  bool stopped = false;
  for (const auto& call : engine.Calls()) {
    if (call.kind == gui_test::RecordingWindow::Call::kLine) {
      if (++lines == c.atLine) {
        if (c.stop) {
          expected.push_back(morvane::kInterruptionLine);
          stopped = true;
        } else {
          expected.clear();
        }
      }
      expected.push_back(call.text);
    } else if (call.kind != gui_test::RecordingWindow::Call::kProgress) {
      continue;
    } else if (stopped) {
      break;
    } else if (expected.size() > 10000) {
      expected.clear();
    }
  }

  ActingForm form;
  form.show();
  gui_test::EnterInputs(form, inputs);
  form.actAt = c.atLine;
  bool acted = false;
  form.act = [&] {
    acted = true;
    if (c.stop) {
      form.StartButton->click();
    } else {
      QTest::mouseDClick(form.Memo->viewport(), Qt::LeftButton);
    }
  };
  form.StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return acted && !form.Running.load(); }));
  // Closing waits for a stopped run's last pass.
  form.close();
  EXPECT_EQ(MemoLines(form), expected);
  EXPECT_TRUE(WindowIsIdle(form));
}

INSTANTIATE_TEST_SUITE_P(
    RowSixEveryBox, ActionAmidARunTest,
    ::testing::Values(ActionCase{"stop_at_the_header", true, 1},
                      ActionCase{"stop_after_many_clearings", true, 150000},
                      ActionCase{"double_click_before_any_clearing", false, 5000},
                      ActionCase{"double_click_after_many_clearings", false, 150000}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return info.param.name; });

class WindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<HeldForm>();
    form_->show();
  }
  void TearDown() override {
    if (form_) form_->close();
    form_.reset();
  }
  HeldForm& form() { return *form_; }

  std::unique_ptr<HeldForm> form_;
};

TEST_F(WindowRunTest, StartResetsOnlyTheHitLabels) {
  gui_test::EnterInputs(form(), {6, "10", "3", {true, true, false, true}});
  form().StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !form().Running.load(); }));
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
  ASSERT_TRUE(ProcessEventsUntil([&] { return !form().Running.load(); }));
}

TEST_F(WindowRunTest, StopShowsTheInterruptionLineAtOnceAndNoClosingLine) {
  gui_test::EnterInputs(form(), kFewHitsRun);
  // Held once its first pass (no hit: every sign a +) is handed off.
  form().HoldAtCheck(2);
  form().StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return form().Held() && form().EvaluatedShown > 0; }));

  form().StartButton->click();
  EXPECT_EQ(MemoLines(form()).back(), morvane::kInterruptionLine);
  EXPECT_TRUE(WindowIsIdle(form()));
  EXPECT_FALSE(form().Running.load());
  const std::int64_t shownAtStop = form().EvaluatedShown;

  // Closing waits for the pass under way; what it still sends are hit lines.
  form().close();
  const std::vector<std::string> lines = MemoLines(form());
  EXPECT_FALSE(Contains(lines, morvane::kClosingLine));
  const auto stop = std::find(lines.begin(), lines.end(), morvane::kInterruptionLine);
  ASSERT_NE(stop, lines.end());
  for (auto line = stop + 1; line != lines.end(); ++line)
    EXPECT_NE(line->find(" = "), std::string::npos) << *line;
  EXPECT_EQ(form().EvaluatedShown, shownAtStop) << "no hand-off after the stop";
  EXPECT_TRUE(WindowIsIdle(form()));
}

TEST_F(WindowRunTest, StopThenStartAgainBeginsAFreshRun) {
  gui_test::EnterInputs(form(), kManyHitsRun);
  form().HoldAtCheck(2);
  form().StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return form().Held(); }));
  form().StartButton->click();
  // A new start while the stopped run may still be in its pass.
  gui_test::EnterInputs(form(), {6, "10", "0", {false, false, false, false}});
  form().StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !form().Running.load(); }));

  const std::vector<std::string> lines = MemoLines(form());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.back(), morvane::kClosingLine);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(morvane::kClosingLine)), 1);
  EXPECT_TRUE(Contains(lines, "4 ? 3 ? 2 ? 1 = 10 Поехали! "));
  EXPECT_EQ(form().Token_St->Caption(), "64");
  EXPECT_EQ(form().Factorial_St->Caption(), "1");
  EXPECT_TRUE(WindowIsIdle(form()));
}

TEST_F(WindowRunTest, RowChosenDuringARunIsForTheNextRun) {
  gui_test::EnterInputs(form(), kShortRun);
  form().StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return form().EvaluatedShown > 0; }));
  form().CB_Primer->setCurrentIndex(6);
  EXPECT_EQ(std::string(form().TemplateText.data()), morvane::ExpressionTemplate(6));
  ASSERT_TRUE(ProcessEventsUntil([&] { return !form().Running.load(); }));
  // The run went on with its own row: 8..1 has 7 sign slots.
  EXPECT_EQ(MemoLines(form()).back(), morvane::kClosingLine);
  EXPECT_EQ(form().Token_St->Caption(), "16384");
  EXPECT_EQ(form().TotalVariants % 16384, 0);
}

TEST_F(WindowRunTest, DoubleClickEmptiesTheListDuringARunAndTheRunGoesOn) {
  gui_test::EnterInputs(form(), kManyHitsRun);
  // Held at the check after pass 999, with every pass before it shown.
  form().HoldAtCheck(1000);
  form().StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] {
    const std::int64_t perPass = form().TotalVariants / 262144;
    return form().Held() && perPass > 0 && form().EvaluatedShown == 999 * perPass;
  }));
  ASSERT_GT(form().Memo->LineCount(), 1);
  QTest::mouseDClick(form().Memo->viewport(), Qt::LeftButton);
  EXPECT_EQ(form().Memo->LineCount(), 0);
  // Some 2000 passes on, held again: lines have come, and the run is on.
  form().HoldAtCheck(3000);
  form().Release();
  ASSERT_TRUE(ProcessEventsUntil([&] { return form().Memo->LineCount() > 0; }));
  EXPECT_TRUE(form().Running.load());
  const std::vector<std::string> lines = MemoLines(form());
  EXPECT_EQ(lines.front().find("Поехали"), std::string::npos) << lines.front();
}

TEST(WindowCloseTest, ClosingDuringARunNeverDeadlocks) {
  // Close at different moments: before the worker has seen the start, at
  // the first hand-off, and some passes into the run, each held there.
  for (int round = 0; round < 30; ++round) {
    HeldForm form;
    form.show();
    gui_test::EnterInputs(form, round % 2 == 0 ? kFewHitsRun : kManyHitsRun);
    const int handOffs = round % 3 == 0 ? 0 : round;
    form.HoldAtCheck(handOffs + 1);
    form.StartButton->click();
    if (handOffs > 0) {
      ASSERT_TRUE(ProcessEventsUntil([&] { return form.Held(); })) << "round " << round;
    }

    form.close();
    EXPECT_FALSE(form.isVisible()) << "round " << round;
    EXPECT_EQ(form.SearchThread, nullptr) << "round " << round;
    EXPECT_FALSE(form.Running.load()) << "round " << round;
    EXPECT_FALSE(Contains(MemoLines(form), morvane::kClosingLine)) << "round " << round;
  }
}

TEST(WindowCloseTest, ClosingWhileIdleStopsTheWorker) {
  TMainForm form;
  form.show();
  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.SearchThread, nullptr);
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
  EXPECT_FALSE(form.Running.load());

  // The next start runs to its end on the same worker.
  form.Memo->Clear();
  form.StartButton->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !form.Running.load(); }));
  EXPECT_EQ(MemoLines(form).back(), morvane::kClosingLine);
  form.close();
}

}  // namespace
}  // namespace morvane
