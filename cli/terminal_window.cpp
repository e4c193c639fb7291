// SPDX-License-Identifier: MIT
#include "cli/terminal_window.hpp"
#include "platform/text_conversions.hpp"
#include "search/expression_templates.hpp"

#include <algorithm>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace morvane {

namespace {

// The run calls ReportProgress once per pass, up to 262144 times; a terminal
// needs far fewer redraws than that.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarCells = 30;

void WriteText(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

TerminalWindow::TerminalWindow(const CommandLine& commandLine,
                               const std::atomic<bool>& stopRequested, bool showProgress)
    : commandLine_(commandLine),
      stopRequested_(stopRequested),
      showProgress_(showProgress),
      outputOnTerminal_(IsTerminal(stdout)) {}

RunRequest TerminalWindow::BeginRun() {
  RunRequest request;
  request.rowItem = commandLine_.rowItem;
  request.rowLabel = RowLabel(commandLine_.rowItem);
  request.exactTarget = commandLine_.target;
  request.options = commandLine_.options;
  return request;
}

// An exact target is never corrected, so the run writes no text back.
void TerminalWindow::SetYearText(const std::string&) {}
void TerminalWindow::SetToleranceText(const std::string&) {}

void TerminalWindow::SetCounter(Counter counter, std::int64_t value) {
  counters_[static_cast<std::size_t>(counter)] = value;
}

void TerminalWindow::AppendLine(const std::string& line) {
  if (outputOnTerminal_) EraseBar();
  WriteText(stdout, line);
  std::fputc('\n', stdout);
  unflushedLines_ = true;
}

bool TerminalWindow::IsRunning() { return !stopRequested_.load(std::memory_order_relaxed); }

void TerminalWindow::ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) {
  // Lines reach a pipe pass by pass, not only when a buffer fills.
  if (unflushedLines_) {
    std::fflush(stdout);
    unflushedLines_ = false;
  }
  if (!showProgress_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  DrawBar(totalVariants, evaluated);
}

void TerminalWindow::EndRun() { completed_ = true; }

void TerminalWindow::Finish() {
  EraseBar();
  std::fflush(stdout);
  unflushedLines_ = false;
}

void TerminalWindow::WriteCounters() const {
  const auto value = [this](Counter counter) {
    return IntToStr(counters_[static_cast<std::size_t>(counter)]);
  };
  WriteText(stderr, "sign combinations: " + value(Counter::SignCombinations) + "\n" +
                        "factorial combinations: " + value(Counter::FactorialCombinations) + "\n" +
                        "bracket placements: " + value(Counter::Placements) + "\n" +
                        "candidates evaluated: " + value(Counter::Candidates) + "\n" +
                        "hits: one pair " + value(Counter::OnePairHits) + ", two pairs " +
                        value(Counter::TwoPairHits) + ", three pairs " +
                        value(Counter::ThreePairHits) + ", factorials " +
                        value(Counter::FactorialHits) + "\n");
  std::fflush(stderr);
}

void TerminalWindow::EraseBar() {
  if (barWidth_ == 0) return;
  // Carriage return, blanks over the bar, carriage return.
  std::string blank(barWidth_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  WriteText(stderr, blank);
  std::fflush(stderr);
  barWidth_ = 0;
}

void TerminalWindow::DrawBar(std::int64_t totalVariants, std::int64_t evaluated) {
  // The total is the last pass's placements times the run's combinations, so
  // the share is clamped rather than trusted to stay below one.
  const double share =
      totalVariants > 0
          ? std::clamp(static_cast<double>(evaluated) / static_cast<double>(totalVariants), 0.0,
                       1.0)
          : 0.0;
  const int filled = static_cast<int>(share * kBarCells);
  std::string bar = "\r[";
  bar.append(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarCells - filled), '.');
  bar += "] " + IntToStr(static_cast<std::int64_t>(share * 100)) + "%  " + IntToStr(evaluated) +
         " of " + IntToStr(totalVariants) + " candidates";
  const std::size_t width = bar.size() - 1;
  // Blank out what a longer previous bar leaves behind.
  if (width < barWidth_) bar.append(barWidth_ - width, ' ');
  WriteText(stderr, bar);
  std::fflush(stderr);
  barWidth_ = std::max(width, barWidth_);
}

}  // namespace morvane
