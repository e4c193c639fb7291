// SPDX-License-Identifier: MIT
#pragma once

#include "search/decided_hit.hpp"
#include "search/hit_lines.hpp"
#include "search/pass_counts.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

// What one pass over a sign code found.
struct PassOutcome {
  std::uint64_t candidates = 0;      // candidate texts evaluated
  std::uint32_t placements = 0;      // accepted bracket placements (1 for plain kinds)
  std::uint32_t placementTries = 0;  // placer calls of the bracket sections
  HitLines hits;                     // in the order they were found
  PassCounts counts;                 // in place of the lines, when only counts are wanted
  std::vector<DecidedHit> decided;   // in place of the lines, for a view of its own
  // Whether the window wrote `decided` its own way on the pass's thread:
  // its text, and the hits its filter left out, by the number of pairs.
  bool viewed = false;
  std::string viewText;
  std::array<std::int64_t, 4> leftOut{};

  // Nothing found yet; the lines' storage stays for the next pass.
  void Clear() {
    candidates = 0;
    placements = 0;
    placementTries = 0;
    hits.clear();
    counts.clear();
    decided.clear();
    viewed = false;
    viewText.clear();
    leftOut = {};
  }
};

}  // namespace morvane
