#include "search/bracket_placers.hpp"

#include <stdexcept>

namespace morvane {
namespace {

// One scan for up to three pairs. Pair k (0-based) may open in state 2k and
// close in state 2k + 1.
template <int Pairs>
std::uint8_t PlacePairs(char* text, const BracketMarkers& markers,
                        const std::array<std::uint8_t*, Pairs>& open,
                        const std::array<std::uint8_t*, Pairs>& close) {
  int state = 0;
  for (int m = 0; m < markers.count; ++m) {
    const int i = markers.positions[m];
    const int pair = state / 2;
    if (markers.opening[m]) {
      if (state % 2 == 0 && pair < Pairs && i >= *open[pair]) {
        text[i] = '(';
        *open[pair] = static_cast<std::uint8_t>(i);
        ++state;
      } else {
        text[i] = ' ';
      }
    } else {
      if (state % 2 == 1 && i >= *close[pair] && i > *open[pair] + 3) {
        text[i] = ')';
        *close[pair] = static_cast<std::uint8_t>(i);
        ++state;
      } else {
        text[i] = ' ';
      }
    }
  }
  return static_cast<std::uint8_t>(state);
}

}  // namespace

BracketMarkers FindBracketMarkers(const char* text, int length) {
  BracketMarkers markers;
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

std::uint8_t PlaceOnePair(char* text, const BracketMarkers& markers, std::uint8_t& openPos1,
                          std::uint8_t& closePos1) {
  return PlacePairs<1>(text, markers, {&openPos1}, {&closePos1});
}

std::uint8_t PlaceTwoPairs(char* text, const BracketMarkers& markers, std::uint8_t& openPos1,
                           std::uint8_t& closePos1, std::uint8_t& openPos2,
                           std::uint8_t& closePos2) {
  return PlacePairs<2>(text, markers, {&openPos1, &openPos2}, {&closePos1, &closePos2});
}

std::uint8_t PlaceThreePairs(char* text, const BracketMarkers& markers, std::uint8_t& openPos1,
                             std::uint8_t& closePos1, std::uint8_t& openPos2,
                             std::uint8_t& closePos2, std::uint8_t& openPos3,
                             std::uint8_t& closePos3) {
  return PlacePairs<3>(text, markers, {&openPos1, &openPos2, &openPos3},
                       {&closePos1, &closePos2, &closePos3});
}

std::uint8_t PlaceOnePair(char* text, int length, std::uint8_t& openPos1, std::uint8_t& closePos1) {
  return PlaceOnePair(text, FindBracketMarkers(text, length), openPos1, closePos1);
}

std::uint8_t PlaceTwoPairs(char* text, int length, std::uint8_t& openPos1, std::uint8_t& closePos1,
                           std::uint8_t& openPos2, std::uint8_t& closePos2) {
  return PlaceTwoPairs(text, FindBracketMarkers(text, length), openPos1, closePos1, openPos2,
                       closePos2);
}

std::uint8_t PlaceThreePairs(char* text, int length, std::uint8_t& openPos1,
                             std::uint8_t& closePos1, std::uint8_t& openPos2,
                             std::uint8_t& closePos2, std::uint8_t& openPos3,
                             std::uint8_t& closePos3) {
  return PlaceThreePairs(text, FindBracketMarkers(text, length), openPos1, closePos1, openPos2,
                         closePos2, openPos3, closePos3);
}

}  // namespace morvane
