// SPDX-License-Identifier: MIT
// The window on its own: start-up state, layout, run states, the result list.

#include "gui_support.hpp"
#include "search/expression_templates.hpp"
#include "search/search_run.hpp"
#include "ui/main_form.hpp"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace morvane {
namespace {

using gui_test::kIdleCaption;
using gui_test::kRunningCaption;
using gui_test::MemoLines;
using morvane::Counter;

// Drives one freshly shown window per test through its public controls and fields, then reads the
// widgets back. SetUp builds and shows the window, the test acts on it through form(), and
// TearDown closes it before destroying it, so no state passes from one test to the next. Only the
// stop test starts a run; the others check the window at rest or call its methods directly, and
// need no event loop.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<gui_test::HeldForm>();
    form_->show();
  }
  void TearDown() override {
    // Close before destroying: closing ends a run that a test left going. HeldForm's own mutex and
    // condition variable are destroyed before its base class, so a worker still calling
    // IsRunning() during destruction would use dead members.
    form_->close();
    form_.reset();
  }

  gui_test::HeldForm& form() { return *form_; }

 private:
  std::unique_ptr<gui_test::HeldForm> form_;
};

TEST_F(MainWindowTest, StartsIdleOnTheSecondRowWithTheFormTexts) {
  // Items count from 0, so index 1 is the second row.
  EXPECT_EQ(form().CB_Primer->ItemIndex(), 1);
  EXPECT_EQ(form().CB_Primer->Text(), "9 ? 8 ? 7 ? 6 ? 5 ? 4 ? 3 ? 2 ? 1");
  EXPECT_EQ(form().Future_ST->Caption(), "Прошлые годы");
  EXPECT_EQ(form().Static_Razb->Caption(), " - ");
  EXPECT_EQ(form().StaticText5->Caption(), " =");
  EXPECT_EQ(form().Year_Ed->Text(), "2020");
  EXPECT_EQ(form().Razb_Ed->Text(), "0");
  for (const auto& [counter, text] : gui_test::CounterTexts(form()))
    EXPECT_EQ(text, "0") << "counter " << static_cast<int>(counter);
  for (TCheckBox* box :
       {form().One_Hook_Ch, form().Two_Hooks_Ch, form().Three_Hooks_Ch, form().Use_Factorial_CB}) {
    EXPECT_FALSE(box->Checked()) << box->objectName().toStdString();
    EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
  }
  EXPECT_EQ(form().Memo->LineCount(), 0);
  EXPECT_EQ(form().PB->minimum(), 0);
  EXPECT_EQ(form().PB->maximum(), 100);
  EXPECT_EQ(form().PB->value(), 0);
  EXPECT_EQ(form().StartButton->Caption(), kIdleCaption);
  EXPECT_FALSE(form().Running.load());
  // The worker object already exists in an idle window; a null SearchThread is the mark of a
  // closed one.
  EXPECT_NE(form().SearchThread, nullptr);
  EXPECT_NE(form().StartLock, nullptr);
  // The first run loads the template; start-up does not.
  EXPECT_EQ(form().TemplateLength, 0);
  EXPECT_EQ(form().windowTitle().toStdString(), "Новогодняя Задача Morvane  | Демо - версия 1.0");
}

TEST_F(MainWindowTest, RowListHoldsTheEngineRowsAndTakesNoTypedText) {
  // Fatal on a mismatch, because the loop below reads an item for every engine row.
  ASSERT_EQ(form().CB_Primer->count(), morvane::kRowItemCount);
  for (int item = 0; item < morvane::kRowItemCount; ++item)
    EXPECT_EQ(form().CB_Primer->itemText(item).toStdString(), morvane::RowLabel(item));
  EXPECT_FALSE(form().CB_Primer->isEditable());
}

TEST_F(MainWindowTest, ChoosingARowLoadsItsTemplate) {
  // The combo box signals a change only when the index differs; the window starts on item 1, so 6
  // does trigger the load.
  form().CB_Primer->setCurrentIndex(6);
  morvane::TextBuffer expected{};
  std::uint16_t expectedLength = 0;
  morvane::LoadTemplate(6, expected, expectedLength);
  // TemplateLength starts at 0, so an expected length of 0 would let the next check pass with
  // nothing loaded.
  ASSERT_GT(expectedLength, 0);
  EXPECT_EQ(form().TemplateLength, expectedLength);
  // Both buffers are compared as text up to their terminator; bytes after it don't count.
  EXPECT_EQ(std::string(form().TemplateText.data()), std::string(expected.data()));
}

TEST_F(MainWindowTest, ClientAreaIsFixedAndControlsKeepTheirPlaces) {
  EXPECT_EQ(form().size(), QSize(818, 311));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(form().minimumSize(), form().maximumSize());
  // Corners of the layout: the list on the left, the button and the
  // status bar at the bottom, the edits at the right edge.
  EXPECT_EQ(form().Memo->geometry(), QRect(0, 1, 578, 290));
  // The edges add up to the client area: 579 + 239 = 818 across; the button ends at 220 + 71 =
  // 291, and the status bar fills 292 to 292 + 19 = 311.
  EXPECT_EQ(form().StartButton->geometry(), QRect(579, 220, 239, 71));
  EXPECT_EQ(form().StatusBar1->geometry(), QRect(0, 292, 818, 19));
  EXPECT_EQ(form().Year_Ed->geometry(), QRect(785, 0, 31, 21));
  EXPECT_EQ(form().Razb_Ed->geometry(), QRect(785, 22, 31, 21));
  EXPECT_EQ(form().PB->geometry(), QRect(579, 200, 238, 18));
  EXPECT_EQ(form().Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form().Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(form().Memo->isReadOnly());
  EXPECT_FALSE(form().StatusBar1->isSizeGripEnabled());
  EXPECT_FALSE(form().PB->isTextVisible());
}

TEST_F(MainWindowTest, EveryCaptionFitsItsControl) {
  // Each caption's text fits in the room that the style leaves it inside its
  // control, in the window's font; a font that is too wide clips captions.
  for (TStaticText* text : form().findChildren<TStaticText*>()) {
    const int indent = text->indent() < 0 ? 0 : text->indent();
    // The margin is taken off both sides, the indent off one.
    const int room = text->contentsRect().width() - 2 * text->margin() - indent;
    EXPECT_LE(text->fontMetrics().horizontalAdvance(text->text()), room)
        << text->objectName().toStdString();
    EXPECT_EQ(text->frameShadow(), QFrame::Sunken) << text->objectName().toStdString();
  }
  for (TCheckBox* box : form().findChildren<TCheckBox*>()) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    // The contents rectangle leaves out the box's tick square, so only the room for the text is
    // measured.
    const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), room.width())
        << box->objectName().toStdString();
  }
  for (TEdit* edit : {form().Year_Ed, form().Razb_Ed}) {
    // Both edits are measured with a four-digit text; Razb_Ed starts with just "0", which would
    // prove little.
    edit->SetText("2020");
    QStyleOptionFrame option;
    option.initFrom(edit);
    // initFrom() doesn't fill in the frame width; left at 0, the field would come out wider than
    // it really is.
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect field = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    // QLineEdit keeps two more pixels free on either side of its text.
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), field.width() - 4)
        << edit->objectName().toStdString();
  }
  QStyleOptionComboBox option;
  option.initFrom(form().CB_Primer);
  option.subControls = QStyle::SC_All;
  // The edit field excludes the drop-down arrow, so each row text is held against the room it is
  // really shown in.
  const QRect field = form().CB_Primer->style()->subControlRect(
      QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, form().CB_Primer);
  for (int item = 0; item < form().CB_Primer->count(); ++item)
    EXPECT_LE(form().CB_Primer->fontMetrics().horizontalAdvance(form().CB_Primer->itemText(item)),
              field.width())
        << "row item " << item;
}

TEST_F(MainWindowTest, TabMovesThroughTheControlsInTheirOrder) {
  const std::vector<std::string> expected = {"Memo",         "StartButton",      "One_Hook_Ch",
                                             "Two_Hooks_Ch", "Use_Factorial_CB", "Year_Ed",
                                             "Razb_Ed",      "CB_Primer",        "Three_Hooks_Ch"};
  std::vector<std::string> order;
  QWidget* widget = form().Memo;
  // The focus chain is a ring that also holds widgets Tab skips, hence the policy filter. The walk
  // starts and ends at Memo; the limit of 30 entries stops it should the chain never lead back
  // there.
  do {
    if (widget->focusPolicy() & Qt::TabFocus) order.push_back(widget->objectName().toStdString());
    widget = widget->nextInFocusChain();
  } while (widget != form().Memo && order.size() < 30);
  EXPECT_EQ(order, expected);
}

TEST_F(MainWindowTest, RunningStateDisablesTheInputs) {
  gui_test::EnterInputs(form(), {1, "2020", "0", {true, false, false, true}});
  // Switches the controls directly, with no worker run behind them.
  form().SetRunState(true);
  EXPECT_EQ(form().StartButton->Caption(), kRunningCaption);
  const std::vector<QWidget*> switched = {form().One_Hook_Ch,    form().Two_Hooks_Ch,
                                          form().Three_Hooks_Ch, form().Use_Factorial_CB,
                                          form().Year_Ed,        form().Razb_Ed};
  for (QWidget* control : switched)
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  // The button must stay enabled during a run, since the same button stops it.
  for (QWidget* control :
       {static_cast<QWidget*>(form().CB_Primer), static_cast<QWidget*>(form().Memo),
        static_cast<QWidget*>(form().StartButton)})
    EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();

  form().SetRunState(false);
  EXPECT_EQ(form().StartButton->Caption(), kIdleCaption);
  for (QWidget* control : switched)
    EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_FALSE(form().Running.load());
}

TEST_F(MainWindowTest, ProgressBarScalesTotalsPastItsRange) {
  struct Case {
    std::int64_t total, evaluated;
    int maximum, value;
  };
  // The bar takes int values, so 2147483647 is the largest total shown unscaled. For 2^33,
  // dividing by 4 gives 2^31, one too many; dividing by 8 gives 2^30, and 2^32 evaluated becomes
  // 2^29. For a total of 0 the maximum is 1, because Qt shows a busy indicator when minimum and
  // maximum are both 0.
  const Case cases[] = {
      {100, 40, 100, 40},
      {2147483647, 2147483647, 2147483647, 2147483647},
      {std::int64_t{1} << 33, std::int64_t{1} << 32, 1 << 30, 1 << 29},  // scaled by 8
      {0, 0, 1, 0},  // an empty bar, never a busy indicator
  };
  for (const Case& c : cases) {
    form().TotalVariants = c.total;
    form().EvaluatedShown = c.evaluated;
    form().ShowProgress();
    EXPECT_EQ(form().PB->maximum(), c.maximum) << c.total;
    EXPECT_EQ(form().PB->value(), c.value) << c.total;
  }
}

TEST_F(MainWindowTest, DoubleClickEmptiesTheList) {
  form().Memo->AppendLine("first");
  form().Memo->AppendLine("second");
  // The click goes to the viewport, the child widget that receives a scroll area's mouse events.
  QTest::mouseDClick(form().Memo->viewport(), Qt::LeftButton);
  EXPECT_EQ(form().Memo->LineCount(), 0);
}

TEST_F(MainWindowTest, StopClickAppendsTheInterruptionLineAndTurnsIdle) {
  // A run held at its first check of the run flag, so the stop meets it;
  // its first pass (every sign a +) has no hit.
  gui_test::EnterInputs(form(), {0, "100", "0", {false, true, true, true}});
  // Set before the start click, or a fast run could get past its first check. Checks count over
  // the window's life, and this window is new, so number 1 belongs to this run.
  form().HoldAtCheck(1);
  form().StartButton->click();
  // Checked before any event is processed: the click itself must set the flag and the caption.
  EXPECT_TRUE(form().Running.load());
  EXPECT_EQ(form().StartButton->Caption(), kRunningCaption);
  // Both conditions are needed: the worker sets the hold, while the line reaches the list on the
  // main thread. With no hit in the first pass, that line comes from the run's beginning.
  ASSERT_TRUE(
      gui_test::ProcessEventsUntil([&] { return form().Held() && form().Memo->LineCount() > 0; }));

  // Clearing the flag also frees the held run, so no Release() is needed before TearDown closes
  // the window.
  form().StartButton->click();
  EXPECT_FALSE(form().Running.load());
  EXPECT_TRUE(gui_test::WindowIsIdle(form()));
  // Hit lines of a pass under way may follow the interruption line; this pass has none, so the
  // interruption line must be last.
  EXPECT_EQ(MemoLines(form()).back(), morvane::kInterruptionLine);
}

}  // namespace
}  // namespace morvane
