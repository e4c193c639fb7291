// SPDX-License-Identifier: MIT
// Stop and close at any moment: runs started through the real window and
// stopped or closed after random delays, many times, so that the stop meets
// the run at every kind of place. Whatever the order of the two threads, every
// repetition must end (a watchdog aborts on a hang), leave the window idle,
// and leave in the list exactly the lines of the passes that were applied,
// each once, in the engine's order: those handed off, and the one under way.
// Set MORVANE_STRESS_SEED to replay a failing sequence.

#include "gui_support.hpp"
#include "search/search_run.hpp"
#include "ui/main_form.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace morvane {
namespace {

using gui_test::MemoLines;
using gui_test::WindowInputs;
using morvane::Counter;

// Dense hits over 4096 passes: a stop often falls among one pass's lines.
const WindowInputs kDenseRun{3, "2020", "100", {true, false, false, true}};
// A few hits over 16384 short passes: room for several runs in one list.
const WindowInputs kSparseRun{2, "2020", "100", {false, false, false, true}};

constexpr auto kRepetitionBound = std::chrono::minutes(2);

// Aborts the whole program when a repetition outlives its bound: a window
// whose thread is stuck cannot fail a test by itself.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void Arm(std::string what) {
    std::lock_guard lock(mutex_);
    what_ = std::move(what);
    deadline_ = std::chrono::steady_clock::now() + kRepetitionBound;
    armed_ = true;
    changed_.notify_all();
  }
  void Disarm() {
    std::lock_guard lock(mutex_);
    armed_ = false;
    changed_.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
      if (!armed_) {
        changed_.wait(lock);
      } else if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
                 std::chrono::steady_clock::now() >= deadline_) {
        std::fprintf(stderr, "%s did not end within %lld s: the window is stuck\n", what_.c_str(),
                     static_cast<long long>(kRepetitionBound.count() * 60));
        std::abort();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool quit_ = false;
  bool armed_ = false;
  std::string what_;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

// The engine's own run for the same inputs, pass by pass.
struct PassLog {
  struct Pass {
    std::vector<std::string> lines;
    std::map<Counter, std::int64_t> counters;  // every counter set so far
  };

  explicit PassLog(const WindowInputs& inputs) {
    const auto engine = gui_test::RecordRun(inputs);
    Pass current;
    for (const auto& call : engine->Calls()) {
      using Call = gui_test::RecordingWindow::Call;
      if (call.kind == Call::kCounter) {
        current.counters[call.counter] = call.value;
      } else if (call.kind == Call::kLine) {
        if (header.empty()) {
          header = call.text;
          beginCounters = current.counters;
        } else if (call.text == morvane::kClosingLine) {
          closed = true;
        } else {
          current.lines.push_back(call.text);
        }
      } else if (call.kind == Call::kProgress) {
        passes.push_back(current);
        current.lines.clear();
      }
    }
    for (std::size_t p = 0; p < passes.size(); ++p) {
      for (const std::string& line : passes[p].lines) {
        hitLines.push_back(line);
        passOfLine.push_back(p);
      }
    }
  }

  // Hit lines of passes 0..count-1.
  std::size_t LinesOfPasses(std::size_t count) const {
    return static_cast<std::size_t>(std::count_if(passOfLine.begin(), passOfLine.end(),
                                                  [count](std::size_t p) { return p < count; }));
  }

  std::string header;
  std::map<Counter, std::int64_t> beginCounters;  // set before the header
  std::vector<Pass> passes;
  std::vector<std::string> hitLines;  // every hit line, in order
  std::vector<std::size_t> passOfLine;
  bool closed = false;
};

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One run's lines as the list shows them, interruption lines left out.
struct RunLines {
  std::vector<std::string> hits;
  bool closing = false;
};

// Splits the list, interruption lines left out, into runs: a header, hit
// lines, perhaps the closing line. Fails on anything else.
::testing::AssertionResult SplitRuns(const std::vector<std::string>& memo, const PassLog& engine,
                                     std::vector<RunLines>& runs) {
  runs.clear();
  for (const std::string& line : memo) {
    if (line == morvane::kInterruptionLine) continue;
    if (line == engine.header) {
      runs.emplace_back();
      continue;
    }
    if (runs.empty()) return ::testing::AssertionFailure() << "line before any header: " << line;
    if (runs.back().closing)
      return ::testing::AssertionFailure() << "line after the closing line: " << line;
    if (line == morvane::kClosingLine) {
      runs.back().closing = true;
    } else {
      runs.back().hits.push_back(line);
    }
  }
  return ::testing::AssertionSuccess();
}

// A run's hit lines are those of its first passes, every pass whole, each
// line once and in the engine's order; the closing line only after them all.
::testing::AssertionResult ShowsWholePasses(const RunLines& run, const PassLog& engine) {
  const std::vector<std::string>& all = engine.hitLines;
  const std::size_t m = run.hits.size();
  if (m > all.size()) return ::testing::AssertionFailure() << m << " hit lines of " << all.size();
  for (std::size_t i = 0; i < m; ++i) {
    if (run.hits[i] != all[i]) {
      return ::testing::AssertionFailure()
             << "hit line " << i << " is «" << run.hits[i] << "», the engine's «" << all[i] << "»";
    }
  }
  if (m > 0 && m < all.size() && engine.passOfLine[m - 1] == engine.passOfLine[m])
    return ::testing::AssertionFailure() << "the lines of pass " << engine.passOfLine[m]
                                         << " are cut short after " << m << " lines";
  if (run.closing && m != all.size())
    return ::testing::AssertionFailure() << "closing line after " << m << " of " << all.size();
  return ::testing::AssertionSuccess();
}

std::chrono::milliseconds RandomDelay(std::mt19937& random) {
  // No events at all, a few, or well into the run.
  static constexpr int kLongest[] = {0, 2, 20, 200, 1500};
  const int longest = kLongest[std::uniform_int_distribution<int>(0, 4)(random)];
  return std::chrono::milliseconds(std::uniform_int_distribution<int>(0, longest)(random));
}

void Wait(std::chrono::milliseconds delay) {
  if (delay.count() > 0) gui_test::ProcessEventsFor(delay);
}

// A closed window: its worker gone, its run flag down, nothing left running.
::testing::AssertionResult EndsClosed(TMainForm& form) {
  if (form.isVisible()) return ::testing::AssertionFailure() << "window still shown";
  if (MainFormProbe::RunFlag(form)) return ::testing::AssertionFailure() << "run flag still set";
  if (MainFormProbe::HoldsWorker(form))
    return ::testing::AssertionFailure() << "worker still there";
  return ::testing::AssertionSuccess();
}

class StopCloseStressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* fixed = std::getenv("MORVANE_STRESS_SEED");
    seed_ = fixed != nullptr ? static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10))
                             : std::random_device{}();
    random_.seed(seed_);
    RecordProperty("seed", std::to_string(seed_));
  }

  std::uint32_t seed_ = 0;
  std::mt19937 random_;
  Watchdog watchdog_;
};

// One start per window, then a stop or a close at a random moment: the list
// and the counters show exactly the passes applied, as the hand-offs that the
// window took name them.
TEST_F(StopCloseStressTest, StopOrCloseOneRunAtAnyMoment) {
  const PassLog engine(kDenseRun);
  ASSERT_TRUE(engine.closed);
  ASSERT_GT(engine.hitLines.size(), 500u) << "the run needs many hit lines to land among";

  int stopped = 0, closed = 0, ended = 0, amidPass = 0;
  for (int repetition = 0; repetition < 80; ++repetition) {
    const std::string what =
        "repetition " + std::to_string(repetition) + " (seed " + std::to_string(seed_) + ")";
    SCOPED_TRACE(what);
    watchdog_.Arm(what);
    const bool stop = std::bernoulli_distribution(0.5)(random_);
    const auto delay = RandomDelay(random_);
    const auto afterStop = RandomDelay(random_);

    gui_test::HoldingForm form;
    form.show();
    gui_test::EnterInputs(form, kDenseRun);
    const auto initial = gui_test::CounterTexts(form);
    form.StartButton->click();
    Wait(delay);
    const bool stopClick = stop && !gui_test::WindowIsIdle(form);
    if (stopClick) {
      form.StartButton->click();
      EXPECT_TRUE(gui_test::WindowIsIdle(form)) << "idle at once after the stop";
      Wait(afterStop);
    }
    form.close();
    watchdog_.Disarm();
    ASSERT_TRUE(EndsClosed(form));

    const std::vector<std::string> memo = MemoLines(form);
    const auto counters = gui_test::CounterTexts(form);
    std::vector<RunLines> runs;
    ASSERT_TRUE(SplitRuns(memo, engine, runs));
    ASSERT_LE(runs.size(), 1u);
    EXPECT_EQ(std::count(memo.begin(), memo.end(), std::string(morvane::kInterruptionLine)),
              stopClick ? 1 : 0);

    // Passes applied: those handed off, and the one under way when the run
    // was stopped, if any; none when it was stopped before its header.
    const std::size_t handedOff = form.HandOffsTaken();
    const RunLines run = runs.empty() ? RunLines{} : runs.front();
    const std::size_t applied = runs.empty() ? 0 : std::min(handedOff + 1, engine.passes.size());
    if (runs.empty()) {
      EXPECT_EQ(handedOff, 0u) << "passes handed off without a header line";
    } else {
      ASSERT_TRUE(ShowsWholePasses(run, engine));
      EXPECT_EQ(run.hits.size(), engine.LinesOfPasses(applied))
          << "the list holds other lines than those of the " << applied << " passes applied";
      if (run.closing) {
        EXPECT_EQ(handedOff, engine.passes.size());
        // A run that came to its end turned the window idle before the close.
        EXPECT_TRUE(gui_test::WindowIsIdle(form));
      }
    }

    // Every counter as the last pass applied left it; before the first pass,
    // as the start click left it, or the run's beginning, which may have come
    // before a stop that kept its header out.
    const std::map<Counter, std::int64_t>& set =
        applied > 0 ? engine.passes[applied - 1].counters : engine.beginCounters;
    for (const auto& [counter, text] : counters) {
      const bool hitLabel = counter == Counter::OnePairHits || counter == Counter::TwoPairHits ||
                            counter == Counter::ThreePairHits || counter == Counter::FactorialHits;
      const std::string untouched = hitLabel ? "0" : initial.at(counter);
      const std::string byTheRun =
          set.count(counter) != 0 ? std::to_string(set.at(counter)) : untouched;
      if (!runs.empty()) {
        EXPECT_EQ(text, byTheRun) << "counter " << static_cast<int>(counter) << " after " << applied
                                  << " passes";
      } else {
        EXPECT_TRUE(text == untouched || text == byTheRun)
            << "counter " << static_cast<int>(counter) << " reads " << text;
      }
    }

    // After the interruption line: lines of the pass under way only.
    const auto interruption =
        std::find(memo.begin(), memo.end(), std::string(morvane::kInterruptionLine));
    if (interruption != memo.end()) {
      const std::vector<std::string> after(interruption + 1, memo.end());
      EXPECT_FALSE(Contains(after, engine.header));
      EXPECT_FALSE(Contains(after, morvane::kClosingLine));
      const std::size_t firstAfter = run.hits.size() - std::min(after.size(), run.hits.size());
      for (std::size_t i = firstAfter; i < run.hits.size(); ++i)
        EXPECT_EQ(engine.passOfLine[i], applied - 1) << "line of an earlier pass after the stop";
      if (!after.empty() && firstAfter > 0 && engine.passOfLine[firstAfter - 1] == applied - 1)
        ++amidPass;
    }
    if (stopClick) {
      ++stopped;
    } else if (run.closing) {
      ++ended;
    } else {
      ++closed;
    }
    if (HasFatalFailure() || HasFailure()) break;
  }
  std::printf("seed %u: %d stopped, %d closed, %d ended by themselves, %d stops amid a pass\n",
              seed_, stopped, closed, ended, amidPass);
}

// Starts and stops in one window at random moments, ending with a close:
// every run in the list shows whole passes, the first ones, once each.
TEST_F(StopCloseStressTest, StartAndStopAgainAndAgainInOneWindow) {
  const PassLog engine(kSparseRun);
  ASSERT_TRUE(engine.closed);
  ASSERT_GT(engine.hitLines.size(), 100u);

  int clicks = 0;
  for (int repetition = 0; repetition < 25; ++repetition) {
    const std::string what =
        "window " + std::to_string(repetition) + " (seed " + std::to_string(seed_) + ")";
    SCOPED_TRACE(what);
    watchdog_.Arm(what);
    TMainForm form;
    form.show();
    gui_test::EnterInputs(form, kSparseRun);
    int starts = 0, stops = 0;
    const int actions = std::uniform_int_distribution<int>(1, 8)(random_);
    for (int action = 0; action < actions; ++action) {
      const bool stop = !gui_test::WindowIsIdle(form);
      stop ? ++stops : ++starts;
      form.StartButton->click();
      ++clicks;
      if (stop) {
        EXPECT_TRUE(gui_test::WindowIsIdle(form)) << "idle at once after the stop";
      }
      Wait(RandomDelay(random_));
    }
    form.close();
    watchdog_.Disarm();
    ASSERT_TRUE(EndsClosed(form));

    const std::vector<std::string> memo = MemoLines(form);
    EXPECT_EQ(std::count(memo.begin(), memo.end(), std::string(morvane::kInterruptionLine)), stops);
    std::vector<RunLines> runs;
    ASSERT_TRUE(SplitRuns(memo, engine, runs));
    EXPECT_LE(runs.size(), static_cast<std::size_t>(starts));
    for (std::size_t r = 0; r < runs.size(); ++r)
      EXPECT_TRUE(ShowsWholePasses(runs[r], engine)) << "run " << r;
    if (HasFailure()) break;
  }
  std::printf("seed %u: %d clicks in 25 windows\n", seed_, clicks);
}

}  // namespace
}  // namespace morvane
