// SPDX-License-Identifier: MIT
// morvane-search with its standard error on a terminal (a pseudo-terminal)
// and its results on a pipe: the progress line fits, and is gone however
// the run ends.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace morvane::test {
namespace {

const std::string kProgram = MORVANE_SEARCH_EXE;
// 1.5 MB of results, about 1 KB a pass: the first pass fits a pipe, the
// whole run does not, so the program waits for a reader that never reads.
const std::vector<std::string> kLongOutput = {"--row",       "7",          "--year",    "2020",
                                              "--tolerance", "1000000000", "--one-pair"};

// The screen as a terminal shows what it received, its rows as long as
// they come.
struct Screen {
  std::vector<std::string> rows{""};

  void Receive(const std::string& text) {
    std::size_t row = 0;
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\r') {
        column = 0;
      } else if (c == '\n') {
        if (++row == rows.size()) rows.emplace_back();
      } else if (c == '\033' && text.compare(i, 3, "\033[J") == 0) {
        rows[row].resize(std::min(rows[row].size(), column));
        rows.resize(row + 1);
        i += 2;
      } else {
        if (rows[row].size() <= column) rows[row].resize(column + 1, ' ');
        rows[row][column++] = c;
      }
    }
  }

  // Its rows, blanks at their ends and empty rows at the end left out.
  std::vector<std::string> Text() const {
    std::vector<std::string> text;
    for (std::string r : rows) {
      r.erase(r.find_last_not_of(' ') + 1);
      text.push_back(r);
    }
    while (!text.empty() && text.back().empty()) text.pop_back();
    return text;
  }
};

// morvane-search with standard error on a pseudo-terminal of its own (its
// controlling terminal) and standard output on a pipe.
class TerminalRun {
 public:
  TerminalRun(const std::vector<std::string>& args, int columns) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    int slave = -1;
    int out[2];
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0 || pipe2(out, O_CLOEXEC) != 0)
      std::abort();
    // Everything the child needs is made before it exists.
    std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "TERM=", 5) != 0) env.push_back(*e);
    static char term[] = "TERM=xterm";
    env.push_back(term);
    env.push_back(nullptr);
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);

    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(devNull, STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      dup2(slave, STDERR_FILENO);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      signal(SIGPIPE, SIG_DFL);
      execve(argv[0], argv.data(), env.data());
      _exit(127);
    }
    close(slave);
    close(out[1]);
    close(devNull);
    out_ = out[0];
  }
  ~TerminalRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    close(master_);
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  // Reads the terminal until a progress line has been drawn there. The
  // results are read along only when readResults holds.
  bool WaitForProgressLine(bool readResults) {
    while (received_.find("\033[J") == std::string::npos)
      if (!ReadSome(readResults)) return false;
    return true;
  }

  // Waits until one of the program's threads waits in a write to its
  // standard output: the pipe is full, and the program can draw nothing
  // more until the test reads. False if it does not come to that.
  bool WaitUntilWritingToAFullPipe() {
    const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
    for (int tries = 0; tries < 600000; ++tries) {
      ReadSome(false, 0);
      if (DIR* const dir = opendir(tasks.c_str())) {
        bool writing = false;
        while (const dirent* entry = readdir(dir)) {
          // The number of the call and its first argument: write(1, ...).
          std::ifstream call(tasks + "/" + entry->d_name + "/syscall");
          std::string number, fd;
          writing = writing ||
                    (call >> number >> fd && number == std::to_string(SYS_write) && fd == "0x1");
        }
        closedir(dir);
        if (writing) return true;
      }
      sched_yield();
    }
    return false;
  }

  // Reads whatever the terminal holds already.
  void ReadTerminalNow() {
    while (ReadSome(false, 0)) {
    }
  }

  void CloseResults() {
    close(out_);
    out_ = -1;
  }

  void Signal(int signal) { kill(pid_, signal); }

  // Reads both to their end and reaps the program: its wait status.
  int Finish() {
    while (ReadSome(true)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

  const std::string& Received() const { return received_; }
  std::vector<std::string> ScreenText() const { return ScreenOf().Text(); }
  // The longest progress line drawn, and how many were.
  std::size_t LongestProgressLine(int& draws) const {
    std::size_t longest = 0;
    draws = 0;
    for (std::size_t end = received_.find("\033[J"); end != std::string::npos;
         end = received_.find("\033[J", end + 1)) {
      const std::size_t start = received_.rfind('\r', end);
      if (start == end - 1) continue;  // an erase
      ++draws;
      longest = std::max(longest, end - start - 1);
    }
    return longest;
  }

 private:
  Screen ScreenOf() const {
    Screen screen;
    screen.Receive(received_);
    return screen;
  }

  // Waits for either stream; false once the terminal's side has closed, or
  // when nothing comes in timeoutMs.
  bool ReadSome(bool readResults, int timeoutMs = 60000) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {readResults ? out_ : -1, POLLIN, 0}};
    // A guard against a hang only: each run here ends or draws at once.
    if (poll(fds, 2, timeoutMs) <= 0) return false;
    char buffer[65536];
    if (fds[1].revents != 0 && read(out_, buffer, sizeof buffer) <= 0) {
      close(out_);
      out_ = -1;
    }
    if (fds[0].revents == 0) return true;
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;  // EIO once the program's side has gone
    received_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int out_ = -1;
  std::string received_;
};

const std::vector<std::string> kRow7OnePairCounters = {
    "sign combinations: 4096", "factorial combinations: 1", "bracket placements: 21",
    "candidates evaluated: 86016",
    "hits: signs only 0, one pair 0, two pairs 0, three pairs 0, factorials 0"};

TEST(TerminalProgressTest, FitsANarrowTerminalAndIsGoneAfterTheRun) {
  TerminalRun run({"--row", "7", "--one-pair"}, 40);
  ASSERT_TRUE(run.WaitForProgressLine(true));
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  int draws = 0;
  EXPECT_LE(run.LongestProgressLine(draws), 39u) << run.Received();
  EXPECT_GE(draws, 1);
  EXPECT_EQ(run.ScreenText(), kRow7OnePairCounters) << run.Received();
}

TEST(TerminalProgressTest, AReaderThatGoesAwayEndsTheRunAsAClosedPipeDoes) {
  TerminalRun run(kLongOutput, 60);
  ASSERT_TRUE(run.WaitForProgressLine(false));
  run.CloseResults();
  const int status = run.Finish();
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status) << ": " << run.Received();
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
  EXPECT_EQ(run.ScreenText(), std::vector<std::string>{}) << run.Received();
}

// A reader that shows the results on the same terminal (as "| head" does)
// writes them where the cursor stands: the line is off the screen whenever
// results go out, so that none lands in it.
TEST(TerminalProgressTest, TheLineIsOffTheScreenWhileResultsGoOut) {
  TerminalRun run(kLongOutput, 60);
  ASSERT_TRUE(run.WaitForProgressLine(false));
  ASSERT_TRUE(run.WaitUntilWritingToAFullPipe());
  run.ReadTerminalNow();
  int draws = 0;
  run.LongestProgressLine(draws);
  EXPECT_GE(draws, 1);
  EXPECT_EQ(run.ScreenText(), std::vector<std::string>{}) << run.Received();
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalProgressTest, CtrlCLeavesTheCountersAlone) {
  TerminalRun run(kLongOutput, 60);
  ASSERT_TRUE(run.WaitForProgressLine(false));
  run.Signal(SIGINT);
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::vector<std::string> screen = run.ScreenText();
  ASSERT_EQ(screen.size(), kRow7OnePairCounters.size()) << run.Received();
  for (std::size_t row = 0; row < screen.size(); ++row) {
    const std::string name =
        kRow7OnePairCounters[row].substr(0, kRow7OnePairCounters[row].find(':'));
    EXPECT_TRUE(screen[row].starts_with(name + ": ")) << screen[row];
  }
}

TEST(TerminalProgressTest, ATerminationSignalTakesTheLineOffFirst) {
  TerminalRun run(kLongOutput, 60);
  ASSERT_TRUE(run.WaitForProgressLine(false));
  // Whatever the program is doing (a pass, a write that waits for the
  // reader, a redraw), the line goes.
  run.Signal(SIGTERM);
  const int status = run.Finish();
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(run.ScreenText(), std::vector<std::string>{}) << run.Received();
}

}  // namespace
}  // namespace morvane::test
