// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace morvane {

// The progress line for a terminal `columns` wide: a bar, the share done and
// the candidates, as much of it as fits in columns - 1 characters (a line
// that reaches the last column wraps on some terminals). Empty when not even
// the share fits.
std::string ProgressText(std::int64_t evaluated, std::int64_t total, int columns);

// The progress line on a terminal, drawn over itself in the terminal's width
// of the moment, always from the first column. One at a time in a process:
// signal handlers reach it.
class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Update redraws the line only once redrawInterval has passed since it was
  // last drawn or erased (so that lines another program writes after an
  // erase land on a clear row), and at once after the terminal's size has
  // changed. clock tells the time.
  explicit ProgressLine(
      std::FILE* terminal,
      std::chrono::steady_clock::duration redrawInterval = std::chrono::milliseconds(250),
      Clock clock = [] { return std::chrono::steady_clock::now(); });
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Draws the line when a redraw is due.
  void Update(std::int64_t evaluated, std::int64_t total);
  // Whether a redraw is due; a size change counts once.
  bool Due();
  // Draws the line now.
  void Draw(std::int64_t evaluated, std::int64_t total);
  // Takes the line off the screen, leaving the cursor at the start of its row.
  void Erase();
  bool Shown() const { return width_ > 0; }

 private:
  int Columns() const;

  std::FILE* const terminal_;
  const int fd_;
  const std::chrono::steady_clock::duration redrawInterval_;
  // A dumb terminal knows no erase sequence: blanks go over the line.
  const bool dumb_;
  int width_ = 0;  // characters of the line on screen
  const Clock clock_;
  bool changed_ = false;  // drawn or erased since it was made
  std::chrono::steady_clock::time_point lastChange_{};
};

// Takes the progress line off the screen for good, from a signal handler
// that ends the program: with calls that are safe there only, after a draw
// under way on another thread; the line is drawn no more.
void EraseProgressLineFromSignal();

}  // namespace morvane
