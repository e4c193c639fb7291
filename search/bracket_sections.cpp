/*
 * Steps the bracket positions of one, two or three pairs through nested loops and has each
 * complete placement checked. Each step rebuilds the working text, lets a placer turn its markers
 * into brackets or blanks, and reads the returned code: twice the pair count is accepted, a
 * smaller even code names the pair that found no "(". The steps share the pass state, so a placed
 * text must be checked before the next step overwrites it.
 */
#include "search/bracket_sections.hpp"

#include <algorithm>
#include <cstdint>

#include "search/bracket_placers.hpp"
#include "search/candidate_check.hpp"
#include "search/factorial_sweep.hpp"

namespace morvane {
namespace {

using Position = std::uint8_t;

// The text as it stood after the signs, every marker in place.
char* RestoredText(PassState& pass) {
  // A placer overwrites the markers, so without this copy the next placer would find none.
  std::copy_n(pass.pristine.begin(), pass.length, pass.working.begin());
  // Incomplete placements count as tries too; AcceptPlacement counts the complete ones.
  ++pass.outcome.placementTries;
  return pass.working.data();
}

void AcceptPlacement(PassState& pass, const CheckRow& row, const CheckRow& factorialRow) {
  ++pass.outcome.placements;
  if (pass.run.options.factorials) {
    SweepFactorials(pass, factorialRow);
  } else {
    CheckCandidate(pass, row);
  }
}

}  // namespace

void OnePairSection(PassState& pass) {
  // At length 254 a jump to `end` and the ++ after it give 255, which ends the loop; at 255 the ++
  // would wrap to 0 and start it over.
  const auto end = static_cast<Position>(pass.length);  // pass texts fit 8-bit positions
  const int length = pass.length;
  for (Position open1 = 0; open1 < length; ++open1) {
    for (Position close1 = open1 + 1; close1 < length; ++close1) {
      const std::uint8_t code = PlaceOnePair(RestoredText(pass), length, open1, close1);
      if (code == 2) AcceptPlacement(pass, kOnePairRow, kOnePairFactorialRow);
      if (code == 0) open1 = close1 = end;  // no "(" left: both loops end
    }
  }
}

void TwoPairSection(PassState& pass) {
  const auto end = static_cast<Position>(pass.length);  // pass texts fit 8-bit positions
  const int length = pass.length;
  for (Position open1 = 0; open1 < length; ++open1) {
    for (Position close1 = open1; close1 < length; ++close1) {
      for (Position open2 = close1; open2 < length; ++open2) {
        for (Position close2 = open2; close2 < length; ++close2) {
          const std::uint8_t code =
              PlaceTwoPairs(RestoredText(pass), length, open1, close1, open2, close2);
          if (code == 4) AcceptPlacement(pass, kTwoPairRow, kTwoPairFactorialRow);
          // Moves only the second pair's loops to their end, so the first pair steps on to its
          // next position.
          if (code == 2) open2 = close2 = end;  // no second "(" left
          if (code == 0) open1 = close1 = end;  // no first "(" left
        }
      }
    }
  }
}

void ThreePairSection(PassState& pass) {
  const auto end = static_cast<Position>(pass.length);  // pass texts fit 8-bit positions
  const int length = pass.length;
  for (Position open1 = 0; open1 < length; ++open1) {
    for (Position close1 = open1; close1 < length; ++close1) {
      for (Position open2 = close1; open2 < length; ++open2) {
        for (Position close2 = open2; close2 < length; ++close2) {
          for (Position open3 = close2; open3 < length; ++open3) {
            for (Position close3 = open3; close3 < length; ++close3) {
              const std::uint8_t code = PlaceThreePairs(RestoredText(pass), length, open1, close1,
                                                        open2, close2, open3, close3);
              // An odd code, a "(" left without its ")", matches none of these tests, and the
              // innermost loop simply steps on.
              if (code == 6) AcceptPlacement(pass, kThreePairRow, kThreePairFactorialRow);
              if (code == 4) open3 = close3 = end;  // no third "(" left
              if (code == 2) open2 = close2 = end;  // no second "(" left
              if (code == 0) open1 = close1 = end;  // no first "(" left
            }
          }
        }
      }
    }
  }
}

}  // namespace morvane
