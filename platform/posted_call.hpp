// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QEvent;
class QObject;

namespace morvane {

// Runs call on the receiver's thread from its event loop, after the events
// posted to that thread before it; dropped if the receiver is destroyed
// first. Callable from any thread. The application (TApplication) carries
// the calls out.
void PostCall(QObject* receiver, std::function<void()> call);

// Carries out event if it is a posted call and says whether it was one; the
// application hands it every event it delivers.
bool RunPostedCall(QEvent* event);

}  // namespace morvane
