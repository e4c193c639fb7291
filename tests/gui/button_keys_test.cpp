// SPDX-License-Identifier: MIT
// The keys that press a focused button, as on the desktop the window comes
// from: Space, Enter and keypad Enter.

#include "gui_support.hpp"
#include "platform/controls.hpp"
#include "ui/main_form.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace morvane {
namespace {

// Counts the clicks that a key gives a button. The table test sends one press and one release
// straight to a lone TButton, and the window test then sends the keys to the focused start button
// of a real form, where the first key must start the search and the second must stop it.
struct KeyCase {
  std::string name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // Set for the events that a held key keeps sending; these must not click again.
  bool autoRepeat;
  int clicks;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ButtonKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ButtonKeyTest, PressesTheButtonOrNot) {
  const KeyCase& c = GetParam();
  TButton button;
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
  QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autoRepeat);
  QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, QString(), c.autoRepeat);
  // sendEvent returns after the event is handled, so the count is complete without an event loop.
  // Both events are sent because a button may click on the press or on the release, and the pair
  // must give one click at most.
  QApplication::sendEvent(&button, &press);
  QApplication::sendEvent(&button, &release);
  EXPECT_EQ(clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ButtonKeyTest,
    ::testing::Values(KeyCase{"Enter", Qt::Key_Return, Qt::NoModifier, false, 1},
                      KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
                      KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, false, 1},
                      KeyCase{"HeldEnterRepeating", Qt::Key_Return, Qt::NoModifier, true, 0},
                      KeyCase{"CtrlEnter", Qt::Key_Return, Qt::ControlModifier, false, 0},
                      KeyCase{"Letter", Qt::Key_A, Qt::NoModifier, false, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(WindowKeyTest, EnterOnTheFocusedStartButtonStartsAndStopsTheSearch) {
  auto form = std::make_unique<TMainForm>();
  form->show();
  QApplication::setActiveWindow(form.get());
  form->StartButton->setFocus();
  // The keys below go to whatever has the focus, so the test is pointless without it.
  ASSERT_EQ(QApplication::focusWidget(), form->StartButton);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(form->StartButton->Caption(), gui_test::kRunningCaption);
  EXPECT_TRUE(MainFormProbe::RunFlag(*form));
  // The same button now stops the run, this time through the keypad key.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(form->StartButton->Caption(), gui_test::kIdleCaption);
  EXPECT_FALSE(MainFormProbe::RunFlag(*form));
  form->close();
}

}  // namespace
}  // namespace morvane
