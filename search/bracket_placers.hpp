// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace morvane {

// The '#' and '%' markers of a text, in ascending order of position.
struct BracketMarkers {
  int count = 0;
  std::array<std::uint8_t, 256> positions{};
  std::array<bool, 256> opening{};  // '#' rather than '%'
};

// Finds the markers in positions 0 to length - 1. Throws std::length_error
// for a length above 256, whose positions no longer fit 8 bits.
BracketMarkers FindBracketMarkers(const char* text, int length);

// The opening and closing positions of up to three pairs, pair by pair:
// open1, close1, open2, close2, open3, close3.
using BracketPositions = std::array<std::uint8_t, 6>;

// The placers turn every '#' of the text into "(" or a blank and every '%'
// into ")" or a blank in one left-to-right scan over its markers. Each pair
// opens at the first '#' at or after its opening position (and after the
// pair before it), and closes at the first '%' at or after its closing
// position that lies more than three positions after its "(": pairs never
// nest and always enclose two numbers or more. The positions of the brackets
// placed are written back; the positions of later pairs are left as they
// are. The result, the placement code, is the number of brackets placed:
// twice the number of pairs when the placement is complete. The text's
// marker positions are rewritten whatever they hold, so a text only needs
// restoring when something other than a placer has changed it.
std::uint8_t PlaceOnePair(char* text, const BracketMarkers& markers, BracketPositions& positions);
std::uint8_t PlaceTwoPairs(char* text, const BracketMarkers& markers, BracketPositions& positions);
std::uint8_t PlaceThreePairs(char* text, const BracketMarkers& markers,
                             BracketPositions& positions);

// The placer of `pairs` pairs, 1 to 3; throws std::out_of_range for any other.
std::uint8_t PlacePairs(int pairs, char* text, const BracketMarkers& markers,
                        BracketPositions& positions);

}  // namespace morvane
