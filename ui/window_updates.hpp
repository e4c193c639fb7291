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

// Collects updates from the search's threads, and the window's own changes
// of the list, for the window's thread, in the order they come.
class PendingWindowUpdates {
 public:
  struct Added {
    bool firstUpdate;          // the window has to be woken to take it
    std::size_t pendingLines;  // lines now waiting for the window
  };

  // Each returns whether this is the first update since the last Take.
  Added AddLine(const std::string& line);
  Added AddLines(const HitLines& lines);
  bool SetCounter(Counter counter, std::int64_t value);
  bool HandOff(std::int64_t totalVariants, std::int64_t evaluated);
  bool ClearList();

  WindowUpdates Take(std::size_t listLinesNow);

 private:
  bool Empty() const;

  mutable std::mutex mutex_;
  ListLines lines_;
  WindowUpdates other_;  // counters and progress; its lines stay empty
};

}  // namespace morvane
