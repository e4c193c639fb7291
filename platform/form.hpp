// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QCloseEvent;

namespace morvane {

// What closing a form does with it: hides it, or keeps it open.
enum class TCloseAction { caNone, caHide };

// A top-level window. Derived forms run their creation handler at the end of
// their constructor and their destruction handler in their destructor.
class TForm : public QWidget {
 public:
  explicit TForm(QWidget* parent = nullptr) : QWidget(parent) {}

  // Fixes the client area, so the window cannot be resized.
  void SetClientSize(int width, int height) { setFixedSize(width, height); }

 protected:
  // The close event; action starts as caHide. caNone keeps the window open.
  virtual void DoClose(TCloseAction& action) { (void)action; }

  void closeEvent(QCloseEvent* event) override;
};

}  // namespace morvane
