// SPDX-License-Identifier: MIT
#include "search/reference/bracket_sections.hpp"
#include "search/reference/bracket_placers.hpp"
#include "search/reference/candidate_check.hpp"
#include "search/reference/factorial_sweep.hpp"

#include <algorithm>
#include <cstdint>

namespace morvane {
namespace {

using Position = std::uint8_t;

// A section's placements: the markers of the pass's text, and a working text
// that is the pristine one wherever no placer writes.
class Placements {
 public:
  explicit Placements(PassState& pass)
      : pass_(pass), markers_(FindBracketMarkers(pass.pristine.data(), pass.length)) {
    Restore();
  }

  const BracketMarkers& markers() const { return markers_; }
  Position end() const { return static_cast<Position>(pass_.length); }  // pass texts fit 8 bits

  char* TryText() {
    ++pass_.outcome.placementTries;
    return pass_.working.data();
  }

  void Accept(const HitLineKind& kind, const HitLineKind& factorialLine) {
    ++pass_.outcome.placements;
    if (pass_.run.options.factorials) {
      SweepFactorials(pass_, factorialLine);
      Restore();  // the sweep left an expanded text behind
    } else {
      CheckCandidate(pass_, kind);
    }
  }

 private:
  void Restore() { std::copy_n(pass_.pristine.begin(), pass_.length, pass_.working.begin()); }

  PassState& pass_;
  const BracketMarkers markers_;
};

}  // namespace

void OnePairSection(PassState& pass) {
  Placements placements(pass);
  const Position end = placements.end();
  const int length = pass.length;
  BracketPositions positions{};
  auto& [open1, close1, open2, close2, open3, close3] = positions;
  for (open1 = 0; open1 < length; ++open1) {
    for (close1 = open1 + 1; close1 < length; ++close1) {
      const std::uint8_t code = PlaceOnePair(placements.TryText(), placements.markers(), positions);
      if (code == 2) placements.Accept(kOnePairLine, kOnePairFactorialLine);
      if (code == 0) open1 = close1 = end;  // no "(" left: both loops end
    }
  }
}

void TwoPairSection(PassState& pass) {
  Placements placements(pass);
  const Position end = placements.end();
  const int length = pass.length;
  BracketPositions positions{};
  auto& [open1, close1, open2, close2, open3, close3] = positions;
  for (open1 = 0; open1 < length; ++open1) {
    for (close1 = open1; close1 < length; ++close1) {
      for (open2 = close1; open2 < length; ++open2) {
        for (close2 = open2; close2 < length; ++close2) {
          const std::uint8_t code =
              PlaceTwoPairs(placements.TryText(), placements.markers(), positions);
          if (code == 4) placements.Accept(kTwoPairLine, kTwoPairFactorialLine);
          if (code == 2) open2 = close2 = end;  // no second "(" left
          if (code == 0) open1 = close1 = end;  // no first "(" left
        }
      }
    }
  }
}

void ThreePairSection(PassState& pass) {
  Placements placements(pass);
  const Position end = placements.end();
  const int length = pass.length;
  BracketPositions positions{};
  auto& [open1, close1, open2, close2, open3, close3] = positions;
  for (open1 = 0; open1 < length; ++open1) {
    for (close1 = open1; close1 < length; ++close1) {
      for (open2 = close1; open2 < length; ++open2) {
        for (close2 = open2; close2 < length; ++close2) {
          for (open3 = close2; open3 < length; ++open3) {
            for (close3 = open3; close3 < length; ++close3) {
              const std::uint8_t code =
                  PlaceThreePairs(placements.TryText(), placements.markers(), positions);
              if (code == 6) placements.Accept(kThreePairLine, kThreePairFactorialLine);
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
