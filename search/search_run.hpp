// SPDX-License-Identifier: MIT
#pragma once

#include "search/run_settings.hpp"
#include "search/search_window.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// One complete search for what the window shows when it begins. Passes run on
// up to threadCount threads (at least one, at most as many as the machine runs
// at once); their outcomes reach the window in
// sign-code order, exactly as if they had run one after another.
// Returns when every sign code is done or the window's run flag is found false.
// Every evaluator gives the same lines and counters; the compiled pass and
// the parser are the slower references.
//
// The split engine's ranges under way hold at most mostHitsInFlight hits
// together (128 MiB of keys by default); a range that would hold more is
// worked out pass by pass by the compiled pass instead.
inline constexpr std::uint64_t kMostHitsInFlight = 8'000'000;
void RunSearch(SearchWindow& window, unsigned threadCount, Evaluator evaluator = Evaluator::Split,
               std::uint64_t mostHitsInFlight = kMostHitsInFlight);

// How a run on threadCount threads (or a page's workers) cuts its work for
// the split engine: the ranges it keeps under way, the least ranges that keep
// them busy, and the hits each range may hold.
struct RangePlan {
  unsigned rangesInFlight = 1;
  std::uint32_t leastRanges = 1;
  std::size_t mostHitsPerRange = 0;
};
RangePlan PlanRanges(unsigned threadCount, std::uint64_t mostHitsInFlight = kMostHitsInFlight);

// The result list's first line, for the row's label and the year.
std::string HeaderLine(std::string_view rowLabel, std::int64_t targetYear);

// Texts of the result list.
inline constexpr const char* kClosingLine = "Поиск решений завершён.";
inline constexpr const char* kInterruptionLine = "Процесс поиска решений прерван.";

}  // namespace morvane
