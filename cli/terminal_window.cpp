// SPDX-License-Identifier: MIT
#include "cli/terminal_window.hpp"

#include "platform/text_conversions.hpp"
#include "search/expression_templates.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace morvane {

namespace {

// Ties a search run to the process's standard streams: result lines go through output_ to stdout,
// while the progress line and the counters go to stderr. AppendLine and AppendHits clear the bar
// from a shared terminal before they write, and ReportProgress flushes stdout before the bar is
// drawn again. The first stdout error stays in outputError_, which makes IsRunning answer false.
// Finish belongs before WriteCounters, so that the bar is gone and the buffered results are out
// when the counters appear.
void WriteText(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Whether what is written to the stream may reach a screen: a terminal, or
// a pipe or socket whose reader may show it there. A file or a device such
// as /dev/null shows nothing.
bool MayReachAScreen(std::FILE* stream) {
#ifdef _WIN32
  return true;
#else
  struct stat status {};
  if (fstat(fileno(stream), &status) != 0) return true;
  return !S_ISREG(status.st_mode) && (!S_ISCHR(status.st_mode) || IsTerminal(stream));
#endif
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
      resultsMayShow_(MayReachAScreen(stdout)),
      // A reader that shows the results on the terminal of the bar writes
      // them where the cursor is: the bar goes first, and comes back only
      // after a while (ProgressLine's interval).
      output_(commandLine, stdout, [this] {
        if (resultsMayShow_ && progress_) progress_->Erase();
      }) {
  // The run calls ReportProgress once per pass, up to 262144 times; the line
  // is redrawn far less often.
  if (showProgress) progress_.emplace(stderr);
}

RunRequest TerminalWindow::BeginRun() {
  RunRequest request;
  request.rowItem = commandLine_.rowItem;
  request.rowLabel = RowLabel(commandLine_.rowItem);
  request.exactTarget = commandLine_.target;
  request.options = commandLine_.options;
  // The tally needs the hits' values and kinds alone: the run counts them.
  request.countsOnly = commandLine_.tally;
  request.essentialBracketsOnly = commandLine_.essentialBrackets;
  request.decidedHits = output_.TakesDecided();
  return request;
}

// An exact target is never corrected, so the run writes no text back.
void TerminalWindow::SetYearText(const std::string&) {}
void TerminalWindow::SetToleranceText(const std::string&) {}

void TerminalWindow::SetCounter(Counter counter, std::int64_t value) {
  // The new value replaces the old one, so callers pass totals, not increments.
  counters_[static_cast<std::size_t>(counter)] = value;
}

void TerminalWindow::AppendLine(const std::string& line) { output_.Take(line); }

void TerminalWindow::AppendHits(const HitLines& hits, HitCounts& counts) {
  output_.TakeHits(hits.Text());
  // The window has no counter for them; a terminal's reader wants one.
  signsOnlyHits_ += hits.LinesOfKinds()[kNoHitCounter];
  SetRaisedCounters(*this, hits, counts);
}

void TerminalWindow::AppendCounts(const PassCounts& counted, HitCounts& counts) {
  output_.TakeCounts(counted);
  signsOnlyHits_ += counted.hits()[CountedKindOf(0, false)];
  SetRaisedCounters(*this, counted, counts);
}

void TerminalWindow::ViewOnPassThread(PassOutcome& pass) const { output_.ViewOnPassThread(pass); }

void TerminalWindow::AppendDecided(const PassOutcome& pass, HitCounts& counts) {
  output_.TakeDecided(pass);
  for (const DecidedHit& hit : pass.decided)
    if (hit.kind == CountedKindOf(0, false)) ++signsOnlyHits_;
  SetRaisedCounters(*this, pass.decided, counts);
}

bool TerminalWindow::IsRunning() {
  return output_.WriteError() == 0 && !stopRequested_.load(std::memory_order_relaxed);
}

bool TerminalWindow::ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) {
  const bool drawing = progress_ && progress_->Due();
  // The bar goes after whole lines, never inside one.
  output_.EndOfPass(drawing);
  if (drawing) progress_->Draw(evaluated, totalVariants);
  return true;
}

void TerminalWindow::EndRun() { completed_ = true; }

void TerminalWindow::Finish() {
  if (progress_) progress_->Erase();
  output_.Flush();
}

void TerminalWindow::WriteCounters() const {
  const auto value = [this](Counter counter) {
    return IntToStr(counters_[static_cast<std::size_t>(counter)]);
  };
  WriteText(stderr, output_.Notes());
  WriteText(stderr, "sign combinations: " + value(Counter::SignCombinations) + "\n" +
                        "factorial combinations: " + value(Counter::FactorialCombinations) + "\n" +
                        "bracket placements: " + value(Counter::Placements) + "\n" +
                        "candidates evaluated: " + value(Counter::Candidates) + "\n" +
                        "hits: signs only " + IntToStr(signsOnlyHits_) + ", one pair " +
                        value(Counter::OnePairHits) + ", two pairs " + value(Counter::TwoPairHits) +
                        ", three pairs " + value(Counter::ThreePairHits) + ", factorials " +
                        value(Counter::FactorialHits) + "\n");
  WriteText(stderr, output_.CounterLines());
  std::fflush(stderr);
}

}  // namespace morvane
