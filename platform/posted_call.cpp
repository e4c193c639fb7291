// SPDX-License-Identifier: MIT
#include "posted_call.hpp"

#include "platform/race_annotations.hpp"

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <utility>

namespace morvane {

namespace {

const QEvent::Type kPostedCall = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedCallEvent : public QEvent {
 public:
  explicit PostedCallEvent(std::function<void()> call)
      : QEvent(kPostedCall), call_(std::move(call)) {}
  void Run() { call_(); }

 private:
  std::function<void()> call_;
};

}  // namespace

void PostCall(QObject* receiver, std::function<void()> call) {
  auto event = std::make_unique<PostedCallEvent>(std::move(call));
  // The event queue's lock is inside the toolkit, out of the thread
  // sanitizer's sight: the hand-off is marked on the event itself.
  HappensBefore(event.get());
  QCoreApplication::postEvent(receiver, event.release());
}

bool RunPostedCall(QEvent* event) {
  HappensAfter(event);
  if (event->type() != kPostedCall) return false;
  static_cast<PostedCallEvent*>(event)->Run();
  return true;
}

}  // namespace morvane
