// SPDX-License-Identifier: MIT
#pragma once

#include "search/run_settings.hpp"
#include "search/search_window.hpp"

#include <cstdint>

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

// Texts of the result list.
inline constexpr const char* kClosingLine = "Поиск решений завершён.";
inline constexpr const char* kInterruptionLine = "Процесс поиска решений прерван.";

}  // namespace morvane
