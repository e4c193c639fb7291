#pragma once

#include "search/pass_outcome.hpp"
#include "search/pass_state.hpp"
#include "search/run_settings.hpp"

#include <cstdint>

namespace morvane {

// How a section reports its hits.
struct CheckRow {
  const char* tag;        // opens the result line
  bool showsMarkedText;   // the text with its factorial marks comes first
  bool upperWindow;       // plain arrangements only
  std::uint8_t hitKinds;  // counters raised by a hit
};

inline constexpr CheckRow kPlainRow{" : ", false, true, kNoHitCounter};
inline constexpr CheckRow kFactorialOnlyRow{" ! : ", true, false, kFactorialHit};
inline constexpr CheckRow kOnePairRow{"  1() : ", false, false, kOnePairHit};
inline constexpr CheckRow kOnePairFactorialRow{" !&1() : ", true, false,
                                               kOnePairHit | kFactorialHit};
inline constexpr CheckRow kTwoPairRow{" 2() : ", false, false, kTwoPairHit};
inline constexpr CheckRow kTwoPairFactorialRow{" !&2() : ", true, false,
                                               kTwoPairHit | kFactorialHit};
inline constexpr CheckRow kThreePairRow{" 3() : ", false, false, kThreePairHit};
inline constexpr CheckRow kThreePairFactorialRow{" !&3() : ", true, false,
                                                 kThreePairHit | kFactorialHit};

// Whether the parser's double value is close enough to a whole number inside
// the window that exact arithmetic has to decide.
bool NearWholeNumberIn(double value, const AcceptanceWindow& window);

// Evaluates the pass's working text, counts it, and records a result line
// when its exact value is a whole number in the row's window.
void CheckCandidate(PassState& pass, const CheckRow& row);

}  // namespace morvane
