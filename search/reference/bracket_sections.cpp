// SPDX-License-Identifier: MIT
#include "search/reference/bracket_sections.hpp"

#include "search/bracket_placers.hpp"
#include "search/hit_line_kind.hpp"
#include "search/reference/candidate_check.hpp"
#include "search/reference/factorial_sweep.hpp"

#include <algorithm>
#include <cstdint>

namespace morvane {
namespace {

using Position = std::uint8_t;  // pass texts fit 8 bits

// The placements of a section of `Pairs` pairs, tried in order on a working
// text that is the pass's pristine one wherever no placer writes.
template <int Pairs>
class Placements {
 public:
  explicit Placements(PassState& pass)
      : pass_(pass), markers_(FindBracketMarkers(pass.pristine.data(), pass.length)) {
    Restore();
  }

  // Brackets 0 to 2 * Pairs - 1 (open1, close1, open2, ...), each in a loop
  // of its own inside the loop of the one before it, from where that one
  // stands to the end of the text. The close1 of a single pair starts one
  // further on. A placement code of 2k, short of every pair, says that pair
  // k + 1 found no "(": its loops and those inside them end.
  template <int Bracket = 0>
  void Loop(BracketPositions& positions) {
    const int length = pass_.length;
    const int from = Bracket == 0 ? 0 : positions[Bracket - 1] + (Pairs == 1 ? 1 : 0);
    for (positions[Bracket] = static_cast<Position>(from); positions[Bracket] < length;
         ++positions[Bracket]) {
      if constexpr (Bracket + 1 < 2 * Pairs) {
        Loop<Bracket + 1>(positions);
      } else {
        Try(positions);
      }
    }
  }

 private:
  void Try(BracketPositions& positions) {
    ++pass_.outcome.placementTries;
    const std::uint8_t code = PlacePairs(Pairs, pass_.working.data(), markers_, positions);
    if (code == 2 * Pairs) {
      Accept();
    } else if (code % 2 == 0) {
      positions[code] = positions[code + 1] = static_cast<Position>(pass_.length);
    }
  }

  void Accept() {
    ++pass_.outcome.placements;
    if (pass_.run.options.factorials) {
      SweepFactorials(pass_, LineKindOf(Pairs, true));
      Restore();  // the sweep left an expanded text behind
    } else {
      CheckCandidate(pass_, LineKindOf(Pairs, false));
    }
  }

  void Restore() { std::copy_n(pass_.pristine.begin(), pass_.length, pass_.working.begin()); }

  PassState& pass_;
  const BracketMarkers markers_;
};

}  // namespace

template <int Pairs>
void PairSection(PassState& pass) {
  BracketPositions positions{};
  Placements<Pairs>(pass).Loop(positions);
}

template void PairSection<1>(PassState& pass);
template void PairSection<2>(PassState& pass);
template void PairSection<3>(PassState& pass);

}  // namespace morvane
