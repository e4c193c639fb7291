// SPDX-License-Identifier: MIT
// Every text of the window fits its field at the design's sizes, with the
// largest value each field can show, in each font the window may choose.

#include "gui_support.hpp"
#include "search/expression_templates.hpp"
#include "search/placement_order.hpp"
#include "ui/main_form.hpp"
#include "ui/window_font.hpp"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {
namespace {

// The width that each control's style leaves its text.
int TextRoom(const TStaticText& label) {
  // A framed label with no indent of its own keeps half an "x" free on the
  // side it aligns to.
  int indent = label.indent();
  if (indent < 0 && label.frameWidth() > 0)
    indent = label.fontMetrics().horizontalAdvance(u'x') / 2 - label.margin();
  return label.contentsRect().width() - 2 * label.margin() - std::max(indent, 0);
}

int TextRoom(const TCheckBox& box) {
  QStyleOptionButton option;
  option.initFrom(&box);
  option.text = box.text();
  return box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box).width();
}

int TextRoom(const TButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
}

int TextRoom(const TEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
  const QRect field = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  // QLineEdit keeps two more pixels free on either side of its text.
  return field.width() - 2 * 2;
}

int TextRoom(const TComboBox& list) {
  QStyleOptionComboBox option;
  option.initFrom(&list);
  option.subControls = QStyle::SC_All;
  const QRect field = list.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                   QStyle::SC_ComboBoxEditField, &list);
  // The label is drawn one pixel inside the field on either side.
  return field.width() - 2;
}

struct FieldText {
  std::string field;
  std::string text;
  int room = 0;
  int width = 0;
};

template <class Control>
FieldText Measure(const Control& control, const std::string& text) {
  return {control.objectName().toStdString(), text, TextRoom(control),
          control.fontMetrics().horizontalAdvance(QString::fromStdString(text))};
}

// The largest counters, of the longest row with every box ticked.
struct LargestCounters {
  std::int64_t signCombinations = 1;
  std::int64_t factorialCombinations = 1;
  std::int64_t placements = 0;
  std::int64_t candidates = 0;
};

LargestCounters LargestRun() {
  const std::string_view row = ExpressionTemplate(0);
  const int length = static_cast<int>(row.size()) + 1;  // with its NUL
  LargestCounters largest;
  for (int slot = CountMarkers(row.data(), length, '$'); slot > 0; --slot)
    largest.signCombinations *= 4;
  for (int slot = CountMarkers(row.data(), length, 'f'); slot > 0; --slot)
    largest.factorialCombinations *= 2;
  for (int pairs = 1; pairs <= 3; ++pairs)
    largest.placements += static_cast<std::int64_t>(PlacementsOf(10, pairs).size());
  largest.candidates =
      largest.placements * largest.signCombinations * largest.factorialCombinations;
  return largest;
}

// Every text that each field can show, at its largest.
std::vector<FieldText> EveryText(const TMainForm& form) {
  const LargestCounters largest = LargestRun();
  std::vector<FieldText> texts;
  for (const TStaticText* caption :
       {form.StaticText3, form.StaticText6, form.StaticText2, form.StaticText1, form.StaticText5})
    texts.push_back(Measure(*caption, caption->Caption()));
  for (const char* caption : {"Годы", "Прошлые годы"})
    texts.push_back(Measure(*form.Future_ST, caption));
  for (const char* sign : {" +", " - "}) texts.push_back(Measure(*form.Static_Razb, sign));
  texts.push_back(Measure(*form.Token_St, std::to_string(largest.signCombinations)));
  texts.push_back(Measure(*form.Factorial_St, std::to_string(largest.factorialCombinations)));
  texts.push_back(Measure(*form.Hook_Count_St, std::to_string(largest.placements)));
  texts.push_back(Measure(*form.ValCount, std::to_string(largest.candidates)));
  // A run has no more hits of a kind than candidates.
  for (const TStaticText* hits :
       {form.OnePair_ST, form.TwoPair_ST, form.Three_Pair_ST, form.Fact_ST})
    texts.push_back(Measure(*hits, std::to_string(largest.candidates)));
  for (const TCheckBox* box :
       {form.One_Hook_Ch, form.Two_Hooks_Ch, form.Three_Hooks_Ch, form.Use_Factorial_CB})
    texts.push_back(Measure(*box, box->text().toStdString()));
  for (const char* caption : {gui_test::kIdleCaption, gui_test::kRunningCaption})
    texts.push_back(Measure(*form.StartButton, caption));
  // A year is corrected to 2020 at most; the tolerance is measured as wide.
  for (const TEdit* edit : {form.Year_Ed, form.Razb_Ed}) texts.push_back(Measure(*edit, "2020"));
  for (int item = 0; item < kRowItemCount; ++item)
    texts.push_back(Measure(*form.CB_Primer, std::string(RowLabel(item))));
  return texts;
}

// Each text that overflows its field, as "field 'text' width/room".
std::vector<std::string> Misfits(const TMainForm& form) {
  std::vector<std::string> misfits;
  for (const FieldText& text : EveryText(form))
    if (text.width > text.room)
      misfits.push_back(text.field + " '" + text.text + "' " + std::to_string(text.width) + "/" +
                        std::to_string(text.room));
  return misfits;
}

bool Installed(const char* family) { return QFontDatabase::hasFamily(QString::fromLatin1(family)); }

TEST(TextFitTest, TheLargestRunHasTheLargestCounters) {
  const LargestCounters largest = LargestRun();
  EXPECT_EQ(largest.signCombinations, 262144);
  EXPECT_EQ(largest.factorialCombinations, 256);
  EXPECT_EQ(largest.candidates, 31205621760);
}

TEST(TextFitTest, EveryTextFitsInEachFontTheWindowMayChoose) {
  TMainForm form;
  form.show();
  int checked = 0;
  for (const WindowFontChoice& choice : WindowFontChoices()) {
    if (!Installed(choice.family)) continue;
    form.setFont(FontOf(choice));
    ASSERT_EQ(QFontInfo(form.ValCount->font()).family().toStdString(), choice.family);
    EXPECT_EQ(Misfits(form), std::vector<std::string>{})
        << choice.family << " " << choice.pixelSize << " px";
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "none of the window's fonts is installed";
}

TEST(TextFitTest, TheWindowTakesTheFirstInstalledChoice) {
  TMainForm form;
  const auto choices = WindowFontChoices();
  const auto chosen = std::find_if(choices.begin(), choices.end(),
                                   [](const WindowFontChoice& c) { return Installed(c.family); });
  ASSERT_NE(chosen, choices.end()) << "none of the window's fonts is installed";
  for (const QWidget* control : form.findChildren<QWidget*>()) {
    const QFontInfo font(control->font());
    EXPECT_EQ(font.family().toStdString(), chosen->family) << control->objectName().toStdString();
    EXPECT_EQ(font.pixelSize(), chosen->pixelSize) << control->objectName().toStdString();
  }
}

// The measure catches what a user saw: the total clipped at 11 pixels in a
// font of normal width.
TEST(TextFitTest, TheTotalOverflowsInLiberationSansAtElevenPixels) {
  if (!Installed("Liberation Sans")) GTEST_SKIP() << "Liberation Sans is not installed";
  TMainForm form;
  form.show();
  form.setFont(FontOf({"Liberation Sans", 11}));
  const std::vector<std::string> misfits = Misfits(form);
  EXPECT_NE(
      std::find_if(misfits.begin(), misfits.end(),
                   [](const std::string& m) { return m.starts_with("ValCount '31205621760'"); }),
      misfits.end());
}

}  // namespace
}  // namespace morvane
