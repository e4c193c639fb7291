// SPDX-License-Identifier: MIT
#include "form.hpp"

#include <QCloseEvent>

namespace morvane {

// Lets a derived form's DoClose decide whether a close request hides the window or is refused,
// leaving it open.
void TForm::closeEvent(QCloseEvent* event) {
  TCloseAction action = TCloseAction::caHide;
  DoClose(action);
  switch (action) {
    case TCloseAction::caNone:
      event->ignore();
      return;
    case TCloseAction::caHide:
      break;
  }
  event->accept();
}

}  // namespace morvane
