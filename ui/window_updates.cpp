// SPDX-License-Identifier: MIT
#include "window_updates.hpp"

#include <string_view>
#include <utility>

namespace morvane {

void ListLines::Add(const std::string& line) {
  if (pending_.lineCount > 0) pending_.text += '\n';
  pending_.text += line;
  ++pending_.lineCount;
  ++listLines_;
}

void ListLines::Add(const HitLines& lines) {
  if (lines.empty()) return;
  if (pending_.lineCount > 0) pending_.text += '\n';
  const std::string_view text = lines.Text();
  pending_.text += text.substr(0, text.size() - 1);  // the last line's '\n' stays off
  pending_.lineCount += lines.size();
  listLines_ += lines.size();
}

void ListLines::HandOff() {
  if (listLines_ > kListLineLimit) Clear();
}

void ListLines::Clear() {
  // The text keeps its storage for the lines to come.
  pending_.text.clear();
  pending_.lineCount = 0;
  pending_.clearFirst = true;
  listLines_ = 0;
}

ListLines::Batch ListLines::Take(std::size_t listLinesNow) {
  // The count since the last Take was followed from what the list was to
  // hold then; the user may have typed into it or deleted lines since.
  if (!pending_.clearFirst) listLines_ = listLinesNow + pending_.lineCount;
  // A copy, so that the pending text keeps its storage: it would otherwise
  // grow anew after every take, on whichever thread of the search adds.
  Batch batch = pending_;
  pending_.text.clear();
  pending_.clearFirst = false;
  pending_.lineCount = 0;
  return batch;
}

PendingWindowUpdates::Added PendingWindowUpdates::AddLine(const std::string& line) {
  std::lock_guard lock(mutex_);
  const bool first = Empty();
  lines_.Add(line);
  return {first, lines_.pendingLines()};
}

PendingWindowUpdates::Added PendingWindowUpdates::AddLines(const HitLines& lines) {
  std::lock_guard lock(mutex_);
  const bool first = Empty();
  lines_.Add(lines);
  return {first, lines_.pendingLines()};
}

bool PendingWindowUpdates::SetCounter(Counter counter, std::int64_t value) {
  std::lock_guard lock(mutex_);
  const bool first = Empty();
  other_.counters[static_cast<std::size_t>(counter)] = value;
  return first;
}

bool PendingWindowUpdates::HandOff(std::int64_t totalVariants, std::int64_t evaluated) {
  std::lock_guard lock(mutex_);
  const bool first = Empty();
  lines_.HandOff();
  other_.totalVariants = totalVariants;
  other_.evaluated = evaluated;
  return first;
}

bool PendingWindowUpdates::ClearList() {
  std::lock_guard lock(mutex_);
  const bool first = Empty();
  lines_.Clear();
  return first;
}

WindowUpdates PendingWindowUpdates::Take(std::size_t listLinesNow) {
  std::lock_guard lock(mutex_);
  WindowUpdates updates = std::exchange(other_, WindowUpdates{});
  updates.lines = lines_.Take(listLinesNow);
  return updates;
}

bool PendingWindowUpdates::Empty() const {
  if (!lines_.empty() || other_.totalVariants) return false;
  for (const auto& counter : other_.counters) {
    if (counter) return false;
  }
  return true;
}

}  // namespace morvane
