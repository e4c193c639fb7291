#pragma once

#include "search/search_window.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the search has asked of the window since the window last caught up.
// The window applies it in one go: the lines in order, the line limit after
// every pass's lines, and only the last value of each counter and of the
// progress, which is all that the window shows in the end.
struct WindowUpdates {
  std::vector<std::string> lines;
  // After how many of the lines a pass was handed off (ascending, no repeats).
  std::vector<std::size_t> handOffs;
  std::array<std::optional<std::int64_t>, 8> counters;  // indexed by Counter
  std::optional<std::int64_t> totalVariants;
  std::optional<std::int64_t> evaluated;

  bool empty() const;
};

// Collects updates from the search's threads for the window's thread.
class PendingWindowUpdates {
 public:
  // Each returns true when the window has to be woken to take them: for the
  // first update since the last Take.
  bool AddLine(const std::string& line);
  bool SetCounter(morvane::Counter counter, std::int64_t value);
  bool HandOff(std::int64_t totalVariants, std::int64_t evaluated);

  std::size_t LineCount() const;
  WindowUpdates Take();

 private:
  mutable std::mutex mutex_;
  WindowUpdates updates_;
};
