// SPDX-License-Identifier: MIT
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <cstdint>
#include <string>

namespace morvane {

// The control kinds of the window, each a thin class over the Qt widget that
// does the job. Texts cross these classes as UTF-8.

QString FromUtf8(const std::string& text);
std::string ToUtf8(const QString& text);

// Multi-line text box: append a line, count lines, clear; double-click event.
class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* parent = nullptr);

  void AppendLine(const std::string& line);
  // Lines held; an empty box holds none.
  int LineCount() const;
  void Clear();

 signals:
  void doubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A push button; Enter and keypad Enter press it as Space does.
class TButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TButton(QWidget* parent = nullptr) : QPushButton(parent) {}

  std::string Caption() const { return ToUtf8(text()); }
  void SetCaption(const std::string& caption) { setText(FromUtf8(caption)); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A caption in a frame of fixed size; it never takes the focus.
class TStaticText : public QLabel {
  Q_OBJECT

 public:
  explicit TStaticText(QWidget* parent = nullptr) : QLabel(parent) {}

  std::string Caption() const { return ToUtf8(text()); }
  void SetCaption(const std::string& caption) { setText(FromUtf8(caption)); }
};

class TCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit TCheckBox(QWidget* parent = nullptr) : QCheckBox(parent) {}

  bool Checked() const { return isChecked(); }
  void SetChecked(bool checked) { setChecked(checked); }
};

class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

  std::string Text() const { return ToUtf8(text()); }
  void SetText(const std::string& text) { setText(FromUtf8(text)); }
};

// Drop-down list: choice from the items only.
class TComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}

  int ItemIndex() const { return currentIndex(); }
  // Selects an item without raising the change event.
  void SetItemIndex(int index);
  // The shown text: the selected item's label.
  std::string Text() const { return ToUtf8(currentText()); }
};

// A continuous bar from 0 to its maximum.
class TProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit TProgressBar(QWidget* parent = nullptr) : QProgressBar(parent) {}

  // Shows position out of max. Values past the bar's int range are scaled
  // down together; a position outside 0..max is held at the nearer end.
  // A maximum of 0 shows an empty bar of maximum 1.
  void SetProgress(std::int64_t max, std::int64_t position);
};

// A bar along the bottom edge.
class TStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit TStatusBar(QWidget* parent = nullptr) : QStatusBar(parent) {}
};

}  // namespace morvane
