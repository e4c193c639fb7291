// SPDX-License-Identifier: MIT
// The progress line: what fits a terminal's width, and how it is drawn over
// itself and taken off a real terminal (a pseudo-terminal here).

#include "cli/progress_line.hpp"

#include "tests/support/environment_variable.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace morvane {
namespace {

// The share of these two is about 46.97%, and the expected texts say 46%, so they pin rounding
// down: rounding to nearest would give 47%. The bars follow the same rule, with 14 of 30, 10 of 22
// and 6 of 14 cells filled.
constexpr std::int64_t kEvaluated = 8037991680;
constexpr std::int64_t kTotal = 17112760320;

struct TextCase {
  std::string name;
  int columns;
  std::int64_t evaluated;
  std::int64_t total;
  std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ProgressTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ProgressTextTest, ShowsWhatFitsTheWidth) {
  const TextCase& c = GetParam();
  EXPECT_EQ(ProgressText(c.evaluated, c.total, c.columns), c.text);
}

// A text may take one column less than the width. At 60 columns, the share and counts leave room
// for a bar of 14 cells, 59 characters in all. At 40 the counts go and the full bar returns, at 12
// only the share stays, and at 2 not even that fits. A zero total must read as 0% and 12 of 10 as
// 100%.
INSTANTIATE_TEST_SUITE_P(
    Widths, ProgressTextTest,
    ::testing::Values(
        TextCase{"WideTerminalFullBar", 200, kEvaluated, kTotal,
                 "[##############................]  46%  8037991680 of 17112760320 candidates"},
        TextCase{"SixtyColumnsShorterBar", 60, kEvaluated, kTotal,
                 "[######........]  46%  8037991680 of 17112760320 candidates"},
        TextCase{"FortyColumnsNoCounts", 40, kEvaluated, kTotal,
                 "[##############................]  46%"},
        TextCase{"ThirtyColumnsShortBarAlone", 30, kEvaluated, kTotal,
                 "[##########............]  46%"},
        TextCase{"TwelveColumnsShareAlone", 12, kEvaluated, kTotal, "46%"},
        TextCase{"TwoColumnsNothing", 2, kEvaluated, kTotal, ""},
        TextCase{"NoColumns", 0, kEvaluated, kTotal, ""},
        TextCase{"NoTotalYet", 60, 0, 0,
                 "[..............................]   0%  0 of 0 candidates"},
        TextCase{"PastTheTotalHeldFull", 40, 12, 10, "[###########] 100%  12 of 10 candidates"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// The three amounts give shares of one, two and three digits, and the widths run past every change
// of layout. At width 0 the limit stays 0 instead of turning into a huge unsigned number.
TEST(ProgressTextWidthTest, NeverReachesTheLastColumn) {
  for (int columns = 0; columns <= 120; ++columns)
    for (const std::int64_t evaluated : {std::int64_t{0}, kEvaluated, kTotal})
      EXPECT_LE(ProgressText(evaluated, kTotal, columns).size(),
                static_cast<std::size_t>(std::max(columns - 1, 0)))
          << columns << " columns";
}

// A pseudo-terminal of a given width; the line is drawn on its terminal
// side and read back as a terminal would receive it.
class PseudoTerminal {
 public:
  explicit PseudoTerminal(int columns) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
    // Received reads until nothing is left; on a blocking descriptor that last read would hang the
    // test.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    terminal_ = fdopen(slave_, "w");
  }
  ~PseudoTerminal() {
    // Closing the stream also closes slave_, which fdopen handed over to it, so only the master is
    // closed separately.
    std::fclose(terminal_);
    close(master_);
  }
  // A copy would close the same stream and descriptor a second time.
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  std::FILE* Terminal() const { return terminal_; }

  // Changes the size only. This terminal is not the controlling one of the test process, so no
  // SIGWINCH arrives and a test that needs the signal raises it itself.
  void Resize(int columns) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // What reached the terminal since the last call.
  std::string Received() {
    // Only what has left the stdio buffer of terminal_ can be read here, so the expectations also
    // require the line to flush each time it writes.
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::FILE* terminal_ = nullptr;
};

// Far longer than a test runs, so a second Update cannot draw because time has passed.
constexpr auto kNever = std::chrono::hours(24);

// A line on a pseudo-terminal of a TERM and a width, redrawn by Update only
// after a change of size.
struct LineOnTerminal {
  LineOnTerminal(const char* term, int columns) : term("TERM", term), pty(columns) {}

  // The line reads TERM when it is made.
  const test::EnvironmentVariable term;
  // Members are built in this order and destroyed in reverse: TERM is set before the line reads
  // it, and the stream outlives the line that writes to it.
  PseudoTerminal pty;
  ProgressLine line{pty.Terminal(), kNever};
};

TEST(ProgressLineTest, DrawsInTheWidthOfTheMomentAndErasesItself) {
  LineOnTerminal t("xterm", 60);
  t.line.Draw(kEvaluated, kTotal);
  // The carriage return starts at the row's beginning, the escape clears from the end of the text
  // to the end of the screen, and the last return leaves the cursor at the start.
  EXPECT_EQ(t.pty.Received(),
            "\r[######........]  46%  8037991680 of 17112760320 candidates\033[J\r");
  t.pty.Resize(30);
  // No signal was raised, so Draw has to ask the terminal for its width itself.
  t.line.Draw(kEvaluated, kTotal);
  EXPECT_EQ(t.pty.Received(), "\r[##########............]  46%\033[J\r");
  EXPECT_TRUE(t.line.Shown());
  t.line.Erase();
  EXPECT_EQ(t.pty.Received(), "\r\033[J");
  EXPECT_FALSE(t.line.Shown());
  t.line.Erase();
  EXPECT_EQ(t.pty.Received(), "");
}

TEST(ProgressLineTest, RedrawsAtOnceAfterTheSizeChanged) {
  LineOnTerminal t("xterm", 40);
  t.line.Update(kEvaluated, kTotal);
  EXPECT_EQ(t.pty.Received(), "\r[##############................]  46%\033[J\r");
  t.line.Update(kTotal, kTotal);
  EXPECT_EQ(t.pty.Received(), "") << "redrawn before its interval";
  t.pty.Resize(12);
  // The handler has run by the time raise returns, so the next Update already knows of the change.
  std::raise(SIGWINCH);  // as the terminal sends it to its foreground programs
  t.line.Update(kTotal, kTotal);
  EXPECT_EQ(t.pty.Received(), "\r100%\033[J\r");
}

// Lines another program writes to the terminal after an erase land on a
// clear row: the line does not come back until a while later.
TEST(ProgressLineTest, RedrawsAtMostEveryIntervalSinceItWasDrawnOrErased) {
  const test::EnvironmentVariable term("TERM", "xterm");
  PseudoTerminal pty(40);
  // The clock stands at its epoch, so the first update must draw without counting an interval from
  // a zero time.
  std::chrono::steady_clock::time_point now{};
  ProgressLine line(pty.Terminal(), std::chrono::milliseconds(250), [&now] { return now; });
  const std::string drawn = "\r[##############................]  46%\033[J\r";
  const auto updateAfter = [&](std::chrono::milliseconds wait) {
    now += wait;
    line.Update(kEvaluated, kTotal);
    return pty.Received();
  };
  using std::chrono::milliseconds;
  EXPECT_EQ(updateAfter(milliseconds(0)), drawn) << "the first update draws at once";
  EXPECT_EQ(updateAfter(milliseconds(249)), "");
  EXPECT_EQ(updateAfter(milliseconds(1)), drawn);

  // Five seconds is well past the interval since the last drawing, so the 249 ms of silence that
  // follow can only be counted from the erase.
  now += std::chrono::seconds(5);
  line.Erase();
  EXPECT_EQ(pty.Received(), "\r\033[J") << "an erase comes at once";
  EXPECT_EQ(updateAfter(milliseconds(249)), "");
  EXPECT_EQ(updateAfter(milliseconds(1)), drawn);
}

TEST(ProgressLineTest, ASignalHandlerBeforeAnyLineWritesNothing) {
  LineOnTerminal t("xterm", 40);
  EraseProgressLineFromSignal();
  EXPECT_EQ(t.pty.Received(), "");
}

TEST(ProgressLineTest, ASignalHandlerTakesTheLineOffForGood) {
  LineOnTerminal t("xterm", 40);
  t.line.Draw(kEvaluated, kTotal);
  // Empties the terminal, so that the next read shows the handler's output alone.
  t.pty.Received();
  EraseProgressLineFromSignal();
  EXPECT_EQ(t.pty.Received(), "\r\033[J");
  EraseProgressLineFromSignal();
  EXPECT_EQ(t.pty.Received(), "");
  t.line.Draw(kTotal, kTotal);
  EXPECT_EQ(t.pty.Received(), "") << "drawn after the program began to end";
}

TEST(ProgressLineTest, BlanksGoOverTheLineOnADumbTerminal) {
  LineOnTerminal t("dumb", 40);
  t.line.Draw(kEvaluated, kTotal);
  EXPECT_EQ(t.pty.Received(), "\r[##############................]  46%");
  t.pty.Resize(12);
  t.line.Draw(kEvaluated, kTotal);
  // Blanks cover the old line of 37 characters only up to column 11, three for the share and eight
  // blanks, because writing on would wrap at the new width of 12.
  EXPECT_EQ(t.pty.Received(), "\r46%" + std::string(8, ' '));
  t.line.Erase();
  // Three blanks suffice, as wide as the 46% last drawn, and the handler below must arrive at the
  // same bytes.
  EXPECT_EQ(t.pty.Received(), "\r   \r");
  t.line.Draw(kEvaluated, kTotal);
  t.pty.Received();
  EraseProgressLineFromSignal();
  EXPECT_EQ(t.pty.Received(), "\r   \r");
}

}  // namespace
}  // namespace morvane
