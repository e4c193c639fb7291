// SPDX-License-Identifier: MIT
#pragma once

#include "search/search_run.hpp"
#include "search/search_window.hpp"
#include "tests/support/candidate_spaces.hpp"

#include <cstdint>

namespace morvane::test_support {

// The engines whose runs are held to each other on the compared candidate
// spaces.
struct ComparedEngine {
  const char* name;
  Evaluator evaluator;
  std::uint64_t mostHitsInFlight;  // few: the split engine's ranges give up

  // The text path only where its candidates are few: rows 6..1 and shorter.
  bool Takes(const CandidateSpace& space) const {
    return evaluator != Evaluator::Parser || space.item >= 4;
  }
};
inline constexpr ComparedEngine kComparedEngines[] = {
    {"split", Evaluator::Split, kMostHitsInFlight},
    {"split, ranges giving up", Evaluator::Split, 64},
    {"compiled", Evaluator::Compiled, kMostHitsInFlight},
#if MORVANE_WITH_REFERENCE
    {"parser", Evaluator::Parser, kMostHitsInFlight},
#endif
};

// A run of the space's row, boxes and window, taken as they are.
inline RunRequest RequestOf(const CandidateSpace& space) {
  RunRequest request;
  request.rowItem = space.item;
  request.rowLabel = "row";
  request.options = BoxesOf(space.boxes);
  request.exactTarget = ExactTarget{space.window.year, space.window.tolerance};
  return request;
}

}  // namespace morvane::test_support
