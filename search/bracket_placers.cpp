// SPDX-License-Identifier: MIT
#include "search/bracket_placers.hpp"

#include <stdexcept>

namespace morvane {
namespace {

// One scan for up to three pairs. Pair k (0-based) may open in state 2k and
// close in state 2k + 1.
template <int Pairs>
std::uint8_t Place(char* text, const BracketMarkers& markers, BracketPositions& positions) {
  // Even states wait for an opening marker, odd ones for a closing marker. With one pair and both
  // bounds 0, "#a%bc%" becomes "(a bc)" and returns 2: the "%" at 2 is too near the bracket at 0.
  int state = 0;
  for (int m = 0; m < markers.count; ++m) {
    const int i = markers.positions[m];
    const int pair = state / 2;
    if (markers.opening[m]) {
      // On entry positions holds the lowest index allowed for each bracket; an accepted marker
      // replaces its bound with its own index.
      if (state % 2 == 0 && pair < Pairs && i >= positions[2 * pair]) {
        text[i] = '(';
        positions[2 * pair] = static_cast<std::uint8_t>(i);
        ++state;
      } else {
        text[i] = ' ';
      }
    } else {
      // At least three characters must lie between the brackets: opened at 5, a pair closes at 9
      // or later.
      if (state % 2 == 1 && i >= positions[2 * pair + 1] && i > positions[2 * pair] + 3) {
        text[i] = ')';
        positions[2 * pair + 1] = static_cast<std::uint8_t>(i);
        ++state;
      } else {
        text[i] = ' ';
      }
    }
  }
  // Twice the pair count means all pairs are closed; an odd result means the last "(" placed has
  // no partner.
  return static_cast<std::uint8_t>(state);
}

}  // namespace

BracketMarkers FindBracketMarkers(const char* text, int length) {
  BracketMarkers markers;
  // Keeps each index within the 8 bits it is stored in, and the marker count within the array.
  if (length > static_cast<int>(markers.positions.size())) {
    throw std::length_error("text too long for 8-bit positions");
  }
  for (int i = 0; i < length; ++i) {
    if (text[i] != '#' && text[i] != '%') continue;
    markers.positions[markers.count] = static_cast<std::uint8_t>(i);
    markers.opening[markers.count] = text[i] == '#';
    ++markers.count;
  }
  return markers;
}

std::uint8_t PlaceOnePair(char* text, const BracketMarkers& markers, BracketPositions& positions) {
  return Place<1>(text, markers, positions);
}

std::uint8_t PlaceTwoPairs(char* text, const BracketMarkers& markers, BracketPositions& positions) {
  return Place<2>(text, markers, positions);
}

std::uint8_t PlaceThreePairs(char* text, const BracketMarkers& markers,
                             BracketPositions& positions) {
  return Place<3>(text, markers, positions);
}

std::uint8_t PlacePairs(int pairs, char* text, const BracketMarkers& markers,
                        BracketPositions& positions) {
  // Picks at run time among the scans whose pair count is fixed at compile time.
  switch (pairs) {
    case 1:
      return Place<1>(text, markers, positions);
    case 2:
      return Place<2>(text, markers, positions);
    case 3:
      return Place<3>(text, markers, positions);
    default:
      throw std::out_of_range("one to three pairs");
  }
}

}  // namespace morvane
