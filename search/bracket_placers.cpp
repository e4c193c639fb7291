#include "search/bracket_placers.hpp"

#include <array>

namespace morvane {
namespace {

// One scan for up to three pairs. Pair k (0-based) may open in state 2k and
// close in state 2k + 1.
template <int Pairs>
std::uint8_t PlacePairs(char* text, int length, const std::array<std::uint8_t*, Pairs>& open,
                        const std::array<std::uint8_t*, Pairs>& close) {
  int state = 0;
  for (int i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '#') {
      const int pair = state / 2;
      if (state % 2 == 0 && pair < Pairs && i >= *open[pair]) {
        text[i] = '(';
        *open[pair] = static_cast<std::uint8_t>(i);
        ++state;
      } else {
        text[i] = ' ';
      }
    } else if (c == '%') {
      const int pair = state / 2;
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

std::uint8_t PlaceOnePair(char* text, int length, std::uint8_t& openPos1, std::uint8_t& closePos1) {
  return PlacePairs<1>(text, length, {&openPos1}, {&closePos1});
}

std::uint8_t PlaceTwoPairs(char* text, int length, std::uint8_t& openPos1, std::uint8_t& closePos1,
                           std::uint8_t& openPos2, std::uint8_t& closePos2) {
  return PlacePairs<2>(text, length, {&openPos1, &openPos2}, {&closePos1, &closePos2});
}

std::uint8_t PlaceThreePairs(char* text, int length, std::uint8_t& openPos1,
                             std::uint8_t& closePos1, std::uint8_t& openPos2,
                             std::uint8_t& closePos2, std::uint8_t& openPos3,
                             std::uint8_t& closePos3) {
  return PlacePairs<3>(text, length, {&openPos1, &openPos2, &openPos3},
                       {&closePos1, &closePos2, &closePos3});
}

}  // namespace morvane
