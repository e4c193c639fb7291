#include "form.hpp"

#include <QCloseEvent>

void TForm::closeEvent(QCloseEvent* event) {
  TCloseAction action = TCloseAction::caHide;
  DoClose(action);
  switch (action) {
    case TCloseAction::caNone:
      event->ignore();
      return;
    case TCloseAction::caMinimize:
      event->ignore();
      showMinimized();
      return;
    case TCloseAction::caFree:
      setAttribute(Qt::WA_DeleteOnClose);
      break;
    case TCloseAction::caHide:
      break;
  }
  event->accept();
}
