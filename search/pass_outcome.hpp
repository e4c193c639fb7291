// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

// The hit counters a result line raises, in this order: its pair counter,
// then the factorial counter.
enum HitKind : std::uint8_t {
  kNoHitCounter = 0,
  kOnePairHit = 1 << 0,
  kTwoPairHit = 1 << 1,
  kThreePairHit = 1 << 2,
  kFactorialHit = 1 << 3,
};

struct HitLine {
  std::string text;
  std::uint8_t kinds = kNoHitCounter;

  friend bool operator==(const HitLine&, const HitLine&) = default;
};

// What one pass over a sign code found.
struct PassOutcome {
  std::uint64_t candidates = 0;      // candidate texts evaluated
  std::uint32_t placements = 0;      // accepted bracket placements (1 for plain kinds)
  std::uint32_t placementTries = 0;  // placer calls of the bracket sections
  std::vector<HitLine> hits;         // in the order they were found
};

}  // namespace morvane
