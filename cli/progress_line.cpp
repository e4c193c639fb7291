// SPDX-License-Identifier: MIT
#include "cli/progress_line.hpp"

#include "platform/text_conversions.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace morvane {

namespace {

constexpr int kMaxCells = 30;
// Fewer cells than these show too little to be worth the counts' room.
constexpr int kMinCellsWithCounts = 10;
constexpr int kMinCells = 5;
constexpr int kDefaultColumns = 80;
constexpr long kDrawWaitNs = 200'000'000;
// To the start of the row, and the rest of the screen blank: nothing of ours
// stands below the line, but a terminal that rewraps its rows when it
// narrows may have moved the line's tail there.
constexpr const char kAnsiErase[] = "\r\033[J";

// What a signal handler needs to take the line off the screen.
std::atomic<int> shownFd{-1};
std::atomic<int> shownWidth{0};
std::atomic<bool> shownDumb{false};
std::atomic<bool> sizeChanged{false};
// Set by a signal handler that took the line off for good; a draw under way
// on another thread is waited for, one that would begin draws nothing.
std::atomic<bool> ending{false};
std::atomic<bool> drawing{false};
thread_local bool drawingHere = false;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers need lock-free atomics");

#ifndef _WIN32
extern "C" void OnSizeChange(int) { sizeChanged.store(true); }

// The line goes before the signal does what it would have done.
extern "C" void OnEndingSignal(int signal) {
  EraseProgressLineFromSignal();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previousOnSizeChange {};
struct sigaction previousOnEnding[std::size(kEndingSignals)]{};

void InstallSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnSizeChange;
  sigaction(SIGWINCH, &action, &previousOnSizeChange);
  action.sa_handler = OnEndingSignal;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
    sigaction(kEndingSignals[i], &action, &previousOnEnding[i]);
}

void RestoreSignalHandlers() {
  sigaction(SIGWINCH, &previousOnSizeChange, nullptr);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
    sigaction(kEndingSignals[i], &previousOnEnding[i], nullptr);
}

void WriteAll(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, text, size);
    if (written <= 0) return;
    text += written;
    size -= static_cast<std::size_t>(written);
  }
}
#endif

bool IsDumbTerminal() {
#ifdef _WIN32
  return true;
#else
  const char* term = std::getenv("TERM");
  return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
#endif
}

std::string Bar(double share, int cells) {
  const auto filled = static_cast<std::size_t>(share * cells);
  std::string bar(static_cast<std::size_t>(cells) + 2, '.');
  bar.front() = '[';
  bar.replace(1, filled, filled, '#');
  bar.back() = ']';
  return bar;
}

// Blanks over the line from the start of its row, the cursor back there.
std::string Blanking(int width) {
  std::string blanks(static_cast<std::size_t>(width) + 2, ' ');
  blanks.front() = '\r';
  blanks.back() = '\r';
  return blanks;
}

}  // namespace

std::string ProgressText(std::int64_t evaluated, std::int64_t total, int columns) {
  // The total is the last pass's placements times the run's combinations, so
  // the share is clamped rather than trusted to stay below one.
  const double share =
      total > 0 ? std::clamp(static_cast<double>(evaluated) / static_cast<double>(total), 0.0, 1.0)
                : 0.0;
  std::string percent = IntToStr(static_cast<std::int64_t>(share * 100)) + "%";
  percent.insert(0, 4 - percent.size(), ' ');
  const std::string counts = "  " + IntToStr(evaluated) + " of " + IntToStr(total) + " candidates";
  const int room = columns - 1;
  const int barFrame = 2;  // the brackets
  const int percentWidth = 1 + static_cast<int>(percent.size());
  const int withCounts = room - barFrame - percentWidth - static_cast<int>(counts.size());
  if (withCounts >= kMinCellsWithCounts)
    return Bar(share, std::min(withCounts, kMaxCells)) + " " + percent + counts;
  const int alone = room - barFrame - percentWidth;
  if (alone >= kMinCells) return Bar(share, std::min(alone, kMaxCells)) + " " + percent;
  percent.erase(0, percent.find_first_not_of(' '));
  if (room >= static_cast<int>(percent.size())) return percent;
  return {};
}

ProgressLine::ProgressLine(std::FILE* terminal, std::chrono::steady_clock::duration redrawInterval,
                           Clock clock)
    : terminal_(terminal),
#ifdef _WIN32
      fd_(_fileno(terminal)),
#else
      fd_(fileno(terminal)),
#endif
      redrawInterval_(redrawInterval),
      dumb_(IsDumbTerminal()),
      clock_(std::move(clock)) {
  shownDumb.store(dumb_);
  sizeChanged.store(false);
  ending.store(false);
#ifndef _WIN32
  InstallSignalHandlers();
#endif
}

ProgressLine::~ProgressLine() {
  Erase();
#ifndef _WIN32
  RestoreSignalHandlers();
#endif
}

int ProgressLine::Columns() const {
#ifndef _WIN32
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
  if (const char* columns = std::getenv("COLUMNS")) {
    const int value = std::atoi(columns);
    if (value > 0) return value;
  }
  return kDefaultColumns;
}

void ProgressLine::Update(std::int64_t evaluated, std::int64_t total) {
  if (Due()) Draw(evaluated, total);
}

bool ProgressLine::Due() {
  return sizeChanged.exchange(false) || !changed_ || clock_() - lastChange_ >= redrawInterval_;
}

void ProgressLine::Draw(std::int64_t evaluated, std::int64_t total) {
  const int columns = Columns();
  const std::string text = ProgressText(evaluated, total, columns);
  const int width = static_cast<int>(text.size());
  std::string line = "\r" + text;
  // What a longer line left goes, without reaching the last column. The
  // cursor waits at the start of the row, where a terminal that narrows
  // keeps it on the line's first row.
  if (!dumb_)
    line += "\033[J\r";
  else
    line.append(static_cast<std::size_t>(std::max(0, std::min(width_, columns - 1) - width)), ' ');
  drawingHere = true;
  drawing.store(true);
  if (!ending.load()) {
    shownWidth.store(std::max(width, width_));
    shownFd.store(fd_);
    std::fwrite(line.data(), 1, line.size(), terminal_);
    std::fflush(terminal_);
    width_ = width;
    shownWidth.store(width);
    if (width == 0) shownFd.store(-1);
  }
  drawing.store(false);
  drawingHere = false;
  changed_ = true;
  lastChange_ = clock_();
}

void ProgressLine::Erase() {
  if (width_ == 0) return;
  shownFd.store(-1);
  const std::string erase = dumb_ ? Blanking(std::min(width_, Columns() - 1)) : kAnsiErase;
  std::fwrite(erase.data(), 1, erase.size(), terminal_);
  std::fflush(terminal_);
  width_ = 0;
  changed_ = true;
  lastChange_ = clock_();
}

void EraseProgressLineFromSignal() {
#ifndef _WIN32
  ending.store(true);
  // A draw that this handler interrupted cannot go on meanwhile; one on
  // another thread ends soon, unless its terminal holds its output back.
  if (!drawingHere) {
    timespec start{};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (drawing.load() && clock_gettime(CLOCK_MONOTONIC, &now) == 0 &&
           (now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) <
               kDrawWaitNs) {
    }
  }
  const int fd = shownFd.exchange(-1);
  if (fd < 0) return;
  if (!shownDumb.load()) {
    WriteAll(fd, kAnsiErase, sizeof kAnsiErase - 1);
    return;
  }
  char row[64];
  std::memset(row, ' ', sizeof row);
  WriteAll(fd, "\r", 1);
  for (int left = shownWidth.load(); left > 0; left -= static_cast<int>(sizeof row))
    WriteAll(fd, row, std::min<std::size_t>(sizeof row, static_cast<std::size_t>(left)));
  WriteAll(fd, "\r", 1);
#endif
}

}  // namespace morvane
