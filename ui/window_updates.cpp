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

WindowUpdates PendingWindowUpdates::StartRun(std::size_t listLinesNow) {
  std::lock_guard lock(mutex_);
  WindowUpdates updates = TakeLocked(listLinesNow);
  ++followed_;
  handingOff_ = true;
  return updates;
}

WindowUpdates PendingWindowUpdates::StopRun(const std::string& line, std::size_t listLinesNow) {
  std::lock_guard lock(mutex_);
  handingOff_ = false;
  lines_.Add(line);
  return TakeLocked(listLinesNow);
}

WindowUpdates PendingWindowUpdates::ClearList(std::size_t listLinesNow) {
  std::lock_guard lock(mutex_);
  lines_.Clear();
  return TakeLocked(listLinesNow);
}

WindowUpdates PendingWindowUpdates::Take(std::size_t listLinesNow) {
  std::lock_guard lock(mutex_);
  return TakeLocked(listLinesNow);
}

void PendingWindowUpdates::CloseRun() {
  std::lock_guard lock(mutex_);
  handingOff_ = false;
}

bool PendingWindowUpdates::EndRun(RunNumber run) {
  std::lock_guard lock(mutex_);
  const bool closed = std::exchange(closedRun_, 0) == run;
  if (run != followed_ || !(closed || handingOff_)) return false;
  handingOff_ = false;
  return true;
}

RunNumber PendingWindowUpdates::FollowedRun() const {
  std::lock_guard lock(mutex_);
  return followed_;
}

PendingWindowUpdates::Added PendingWindowUpdates::AddLine(RunNumber run, const std::string& line) {
  std::lock_guard lock(mutex_);
  if (!ShowsLinesOf(run)) return {false, lines_.pendingLines()};
  return Add(line);
}

PendingWindowUpdates::Added PendingWindowUpdates::AddLines(RunNumber run, const HitLines& lines) {
  std::lock_guard lock(mutex_);
  if (!ShowsLinesOf(run)) return {false, lines_.pendingLines()};
  return Add(lines);
}

PendingWindowUpdates::Added PendingWindowUpdates::AddClosingLine(RunNumber run,
                                                                 const std::string& line) {
  std::lock_guard lock(mutex_);
  if (!HandsOff(run) || !ShowsLinesOf(run)) return {false, lines_.pendingLines()};
  // The run is complete from here on: a stop or a close before its EndRun
  // is too late to keep the window from turning idle.
  handingOff_ = false;
  closedRun_ = run;
  return Add(line);
}

bool PendingWindowUpdates::SetCounter(RunNumber run, Counter counter, std::int64_t value) {
  std::lock_guard lock(mutex_);
  // Before its first line a run is shown as long as it hands off.
  const bool shown = run == lineRun_ ? lineRunShown_ : handingOff_;
  if (run != followed_ || !shown) return false;
  const bool first = Empty();
  other_.counters[static_cast<std::size_t>(counter)] = value;
  return first;
}

PendingWindowUpdates::HandedOff PendingWindowUpdates::HandOff(RunNumber run,
                                                              std::int64_t totalVariants,
                                                              std::int64_t evaluated) {
  std::lock_guard lock(mutex_);
  if (!HandsOff(run)) return {false, false};
  const bool first = Empty();
  lines_.HandOff();
  other_.totalVariants = totalVariants;
  other_.evaluated = evaluated;
  return {true, first};
}

bool PendingWindowUpdates::TakesHandOffs(RunNumber run) const {
  std::lock_guard lock(mutex_);
  return HandsOff(run);
}

bool PendingWindowUpdates::ShowsLinesOf(RunNumber run) {
  if (run != lineRun_) {
    lineRun_ = run;
    lineRunShown_ = HandsOff(run);
  }
  return lineRunShown_;
}

template <typename Lines>
PendingWindowUpdates::Added PendingWindowUpdates::Add(const Lines& lines) {
  const bool first = Empty();
  lines_.Add(lines);
  return {first, lines_.pendingLines()};
}

WindowUpdates PendingWindowUpdates::TakeLocked(std::size_t listLinesNow) {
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
