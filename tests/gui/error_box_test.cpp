// SPDX-License-Identifier: MIT
// An error thrown by an event handler is shown in the error box, opened by
// the event loop after that event, never inside it.

#include "gui_support.hpp"
#include "platform/application.hpp"
#include "platform/exception.hpp"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using gui_test::ProcessEventsUntil;

// Throws the error it is given from its event handler: one of ours with
// the message, or, without a message, something that is no std::exception.
class Thrower : public QObject {
 public:
  std::string message;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    if (message.empty()) throw 42;
    throw Exception(message);
  }
};

std::vector<QMessageBox*> OpenBoxes() {
  std::vector<QMessageBox*> boxes;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
      boxes.push_back(box);
  return boxes;
}

// Delivers one event to the thrower, noting every box that is open while
// the delivery is under way.
bool BoxOpenedDuringDelivery(Thrower& thrower, const std::string& message) {
  bool delivering = true;
  bool boxSeen = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (!OpenBoxes().empty() && delivering) boxSeen = true;
    // A box with an event loop of its own would hold the delivery forever.
    for (QMessageBox* box : OpenBoxes()) box->accept();
  });
  watcher.start(5);
  thrower.message = message;
  QEvent event(QEvent::User);
  QApplication::sendEvent(&thrower, &event);
  delivering = false;
  return boxSeen;
}

TEST(ErrorBoxTest, OpensAfterTheEventWhoseHandlerFailed) {
  Thrower thrower;
  EXPECT_FALSE(BoxOpenedDuringDelivery(thrower, "handler failed"));
  EXPECT_TRUE(OpenBoxes().empty());

  ASSERT_TRUE(ProcessEventsUntil([] { return !OpenBoxes().empty(); }));
  QMessageBox* box = OpenBoxes().front();
  EXPECT_EQ(box->text().toStdString(), "handler failed");
  EXPECT_EQ(box->windowTitle().toStdString(), gui_test::kTitle);
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
  box->accept();
  ASSERT_TRUE(ProcessEventsUntil([] { return OpenBoxes().empty(); }));
}

TEST(ErrorBoxTest, ErrorsShowOneBoxAfterTheOtherInTheirOrder) {
  Thrower thrower;
  EXPECT_FALSE(BoxOpenedDuringDelivery(thrower, "first"));
  EXPECT_FALSE(BoxOpenedDuringDelivery(thrower, ""));
  EXPECT_FALSE(BoxOpenedDuringDelivery(thrower, "third"));

  std::vector<std::string> shown;
  while (shown.size() < 3) {
    ASSERT_TRUE(ProcessEventsUntil([] { return !OpenBoxes().empty(); }));
    const std::vector<QMessageBox*> boxes = OpenBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    shown.push_back(boxes.front()->text().toStdString());
    boxes.front()->accept();
  }
  EXPECT_EQ(shown,
            (std::vector<std::string>{"first", "An error of an unknown kind occurred.", "third"}));
  // A next box would have opened as the last one closed.
  EXPECT_TRUE(OpenBoxes().empty());
}

}  // namespace
}  // namespace morvane
