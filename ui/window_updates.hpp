// SPDX-License-Identifier: MIT
#pragma once

#include "search/hit_lines.hpp"
#include "search/search_window.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace morvane {

// The result list is cleared at a hand-off that finds it holding more lines.
inline constexpr std::size_t kListLineLimit = 10000;

// Lines on their way to the result list. The list's line count is followed
// as they arrive, from the count it had when it last took lines, so a hand-off
// that would find it past the limit drops what is pending there and then and
// has the list cleared first: only lines that the list would still hold are
// carried. No lock, no widgets.
class ListLines {
 public:
  struct Batch {
    bool clearFirst = false;
    std::string text;  // the lines, one after another, each but the last ending in '\n'
    std::size_t lineCount = 0;
  };

  void Add(const std::string& line);
  // A pass's lines at once.
  void Add(const HitLines& lines);
  // A pass is over: the line limit.
  void HandOff();
  // The user empties the list.
  void Clear();
  // What the list is to get, given the lines it holds now; from here on its
  // count is followed from what it will hold once it has taken the batch.
  Batch Take(std::size_t listLinesNow);

  bool empty() const { return !pending_.clearFirst && pending_.lineCount == 0; }
  std::size_t pendingLines() const { return pending_.lineCount; }
  // The list's line count once it has taken what is pending.
  std::size_t listLines() const { return listLines_; }

 private:
  Batch pending_;
  std::size_t listLines_ = 0;
};

// What the search has asked of the window since the window last caught up:
// the lines that stay, and the last value of each counter and of the progress,
// which is all that the window shows in the end.
struct WindowUpdates {
  ListLines::Batch lines;
  std::array<std::optional<std::int64_t>, kCounterCount> counters;  // indexed by Counter
  std::optional<std::int64_t> totalVariants;
  std::optional<std::int64_t> evaluated;
};

// Runs are numbered by the start clicks that ask for them, from 1.
using RunNumber = std::uint64_t;

// Collects updates from the search's threads, and the window's own changes
// of the list, for the window's thread, in the order they come. Under the same
// lock it decides whose updates are taken: the window follows the run of the
// latest start click, and that run hands progress off until a stop, a close or
// its own end. So whether an update is taken and the taking are one step, and
// a start, a stop or an emptying of the list falls wholly before or wholly
// after each of the search's updates.
//
// - A run's lines are taken when its first line, the header, came while the
//   run was followed and handing off; a run stopped before it is not shown.
// - After a stop only the lines of the pass under way follow: its hand-off is
//   not taken, so the search goes no further; nor is the closing line, which
//   comes after the last hand-off. Once the closing line is taken, the run is
//   complete: it hands nothing off, and its end turns the window idle.
// - A run that a later start has replaced changes no counter and hands off
//   nothing, so nothing of it undoes the new start or clears the list.
class PendingWindowUpdates {
 public:
  struct Added {
    bool wake;                 // the first update since the last take: the window has to be woken
    std::size_t pendingLines;  // lines now waiting for the window
  };
  struct HandedOff {
    bool taken;
    bool wake;
  };

  // The window's thread. Each of the first three takes what is pending in the
  // same step.
  // A start click: the next run is followed from here on.
  WindowUpdates StartRun(std::size_t listLinesNow);
  // A stop click: the line joins the list after what the search has sent, and
  // the followed run hands nothing off any more.
  WindowUpdates StopRun(const std::string& line, std::size_t listLinesNow);
  // The user empties the list.
  WindowUpdates ClearList(std::size_t listLinesNow);
  WindowUpdates Take(std::size_t listLinesNow);
  // The window closes: a stop without a line.
  void CloseRun();
  // The run has ended, completed or failed: whether it was followed and
  // handing off until then, or had its closing line taken, and so whether
  // the window is to turn idle.
  bool EndRun(RunNumber run);
  // The run the window follows now.
  RunNumber FollowedRun() const;

  // The search's threads, each for the run it belongs to.
  Added AddLine(RunNumber run, const std::string& line);
  Added AddLines(RunNumber run, const HitLines& lines);
  Added AddClosingLine(RunNumber run, const std::string& line);
  // Returns whether the window has to be woken.
  bool SetCounter(RunNumber run, Counter counter, std::int64_t value);
  // A pass is over: the line limit, then the progress.
  HandedOff HandOff(RunNumber run, std::int64_t totalVariants, std::int64_t evaluated);
  bool TakesHandOffs(RunNumber run) const;

 private:
  bool Empty() const;
  bool HandsOff(RunNumber run) const { return run == followed_ && handingOff_; }
  bool ShowsLinesOf(RunNumber run);
  // A line or a block of lines, under the lock.
  template <typename Lines>
  Added Add(const Lines& lines);
  WindowUpdates TakeLocked(std::size_t listLinesNow);

  mutable std::mutex mutex_;
  ListLines lines_;
  WindowUpdates other_;  // counters and progress; its lines stay empty
  RunNumber followed_ = 0;
  bool handingOff_ = false;
  RunNumber lineRun_ = 0;      // the run whose lines came last
  bool lineRunShown_ = false;  // whether its lines are taken
  RunNumber closedRun_ = 0;    // the run whose closing line was taken, until its EndRun
};

}  // namespace morvane
