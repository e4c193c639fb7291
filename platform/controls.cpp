// SPDX-License-Identifier: MIT
#include "controls.hpp"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTextBlock>

#include <algorithm>
#include <limits>

namespace morvane {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) { return text.toUtf8().toStdString(); }

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  // Appended lines would pile up in the undo history without end.
  setUndoRedoEnabled(false);
}

void TMemo::AppendLine(const std::string& line) { appendPlainText(FromUtf8(line)); }

int TMemo::LineCount() const { return document()->isEmpty() ? 0 : document()->blockCount(); }

void TMemo::Clear() { clear(); }

void TMemo::mouseDoubleClickEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

void TButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QPushButton::keyPressEvent(event);
    return;
  }
  // Outside a dialog Qt's button takes Space only. A held key presses once.
  if (!event->isAutoRepeat()) click();
  event->accept();
}

void TComboBox::SetItemIndex(int index) {
  const QSignalBlocker blocker(this);
  setCurrentIndex(index);
}

void TProgressBar::SetProgress(std::int64_t max, std::int64_t position) {
  constexpr std::int64_t kLimit = std::numeric_limits<int>::max();
  max = std::max<std::int64_t>(max, 0);
  int shift = 0;
  while ((max >> shift) > kLimit) ++shift;
  const auto scaledMax = static_cast<int>(max >> shift);
  const auto scaledPosition = static_cast<int>(std::clamp<std::int64_t>(position, 0, max) >> shift);
  // A bar whose maximum is 0 would turn into a busy indicator: show it empty.
  setMaximum(std::max(scaledMax, 1));
  setValue(scaledMax == 0 ? 0 : std::min(scaledPosition, scaledMax));
}

}  // namespace morvane
