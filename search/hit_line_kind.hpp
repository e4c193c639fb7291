// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_outcome.hpp"

#include <cstdint>

namespace morvane {

// A kind of hit line: how a section reports its hits.
struct HitLineKind {
  const char* tag;        // opens the result line
  bool showsMarkedText;   // the text with its factorial marks comes first
  bool upperRange;        // plain arrangements only
  std::uint8_t hitKinds;  // counters raised by a hit
};

inline constexpr HitLineKind kPlainLine{" : ", false, true, kNoHitCounter};
inline constexpr HitLineKind kFactorialOnlyLine{" ! : ", true, false, kFactorialHit};
inline constexpr HitLineKind kOnePairLine{"  1() : ", false, false, kOnePairHit};
inline constexpr HitLineKind kOnePairFactorialLine{" !&1() : ", true, false,
                                                   kOnePairHit | kFactorialHit};
inline constexpr HitLineKind kTwoPairLine{" 2() : ", false, false, kTwoPairHit};
inline constexpr HitLineKind kTwoPairFactorialLine{" !&2() : ", true, false,
                                                   kTwoPairHit | kFactorialHit};
inline constexpr HitLineKind kThreePairLine{" 3() : ", false, false, kThreePairHit};
inline constexpr HitLineKind kThreePairFactorialLine{" !&3() : ", true, false,
                                                     kThreePairHit | kFactorialHit};

// The kind of line of a candidate with `pairs` pairs of brackets (0 to 3),
// with the factorial box ticked or not.
constexpr const HitLineKind& LineKindOf(int pairs, bool factorials) {
  constexpr const HitLineKind* kLines[2][4] = {
      {&kPlainLine, &kOnePairLine, &kTwoPairLine, &kThreePairLine},
      {&kFactorialOnlyLine, &kOnePairFactorialLine, &kTwoPairFactorialLine,
       &kThreePairFactorialLine}};
  return *kLines[factorials ? 1 : 0][pairs];
}

}  // namespace morvane
