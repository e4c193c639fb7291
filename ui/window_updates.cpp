#include "window_updates.hpp"

#include <utility>

bool WindowUpdates::empty() const {
  if (!lines.empty() || !handOffs.empty() || totalVariants) return false;
  for (const auto& counter : counters) {
    if (counter) return false;
  }
  return true;
}

bool PendingWindowUpdates::AddLine(const std::string& line) {
  std::lock_guard lock(mutex_);
  const bool first = updates_.empty();
  updates_.lines.push_back(line);
  return first;
}

bool PendingWindowUpdates::SetCounter(morvane::Counter counter, std::int64_t value) {
  std::lock_guard lock(mutex_);
  const bool first = updates_.empty();
  updates_.counters[static_cast<std::size_t>(counter)] = value;
  return first;
}

bool PendingWindowUpdates::HandOff(std::int64_t totalVariants, std::int64_t evaluated) {
  std::lock_guard lock(mutex_);
  const bool first = updates_.empty();
  const std::size_t at = updates_.lines.size();
  if (updates_.handOffs.empty() || updates_.handOffs.back() != at) updates_.handOffs.push_back(at);
  updates_.totalVariants = totalVariants;
  updates_.evaluated = evaluated;
  return first;
}

std::size_t PendingWindowUpdates::LineCount() const {
  std::lock_guard lock(mutex_);
  return updates_.lines.size();
}

WindowUpdates PendingWindowUpdates::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(updates_, WindowUpdates{});
}
