// SPDX-License-Identifier: MIT
// The three placers on any marker text up to the longest that 8-bit
// positions can address, from any starting positions: every call ends, none
// touches a byte outside the text, and the text, the placement code and the
// written-back positions agree with the placement rule worked out here.

#include "search/bracket_placers.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace morvane;

constexpr int kLongestText = 256;  // positions 0..255
constexpr int kMostPairs = 3;

struct Placement {
  std::string text;
  std::array<std::uint8_t, 2 * kMostPairs> positions{};  // open1, close1, open2, ...
  int code = 0;
};

[[noreturn]] void Fail(const char* what, int pairs, const std::string& text) {
  std::fprintf(stderr, "%d pair(s): %s\ntext: \"%s\"\n", pairs, what, text.c_str());
  std::abort();
}

// Pair k opens at the first '#' at or after its opening position and after
// the pair before it, and closes at the first '%' at or after its closing
// position that lies more than three places after its "(". Every other
// marker becomes a blank.
Placement Expected(const std::string& text, int pairs, Placement placement) {
  std::string& out = placement.text;
  out = text;
  for (char& c : out) {
    if (c == '#' || c == '%') c = ' ';
  }
  std::size_t from = 0;
  for (int k = 0; k < pairs; ++k) {
    const std::size_t open =
        text.find('#', std::max<std::size_t>(from, placement.positions[2 * k]));
    if (open == std::string::npos) break;
    out[open] = '(';
    placement.positions[2 * k] = static_cast<std::uint8_t>(open);
    ++placement.code;
    const std::size_t close =
        text.find('%', std::max<std::size_t>(open + 4, placement.positions[2 * k + 1]));
    if (close == std::string::npos) break;
    out[close] = ')';
    placement.positions[2 * k + 1] = static_cast<std::uint8_t>(close);
    ++placement.code;
    from = close + 1;
  }
  return placement;
}

Placement Place(const std::string& text, int pairs, Placement placement) {
  // Exactly the text's bytes, no terminator: any step outside is a report.
  const int length = static_cast<int>(text.size());
  const auto buffer = std::make_unique<char[]>(text.size());
  std::memcpy(buffer.get(), text.data(), text.size());
  const BracketMarkers markers = FindBracketMarkers(buffer.get(), length);
  switch (pairs) {
    case 1:
      placement.code = PlaceOnePair(buffer.get(), markers, placement.positions);
      break;
    case 2:
      placement.code = PlaceTwoPairs(buffer.get(), markers, placement.positions);
      break;
    default:
      placement.code = PlaceThreePairs(buffer.get(), markers, placement.positions);
  }
  placement.text.assign(buffer.get(), text.size());
  return placement;
}

// What any placement must satisfy, whatever the rule's details.
void CheckShape(const std::string& before, int pairs, const Placement& start,
                const Placement& got) {
  std::vector<int> brackets;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const char was = before[i];
    const char now = got.text[i];
    if (was == '#' && now != '(' && now != ' ')
      Fail("'#' became neither '(' nor blank", pairs, before);
    if (was == '%' && now != ')' && now != ' ')
      Fail("'%' became neither ')' nor blank", pairs, before);
    if (was != '#' && was != '%' && now != was)
      Fail("a byte other than a marker changed", pairs, before);
    if ((was == '#' && now == '(') || (was == '%' && now == ')'))
      brackets.push_back(static_cast<int>(i));
  }
  if (got.code != static_cast<int>(brackets.size()))
    Fail("code is not the brackets placed", pairs, before);
  if (got.code > 2 * pairs) Fail("more brackets than pairs allow", pairs, before);
  for (std::size_t b = 0; b < brackets.size(); ++b) {
    const bool opening = b % 2 == 0;
    if ((got.text[brackets[b]] == '(') != opening) Fail("brackets do not alternate", pairs, before);
    if (got.positions[b] != brackets[b])
      Fail("written-back position is not the bracket's", pairs, before);
    if (got.positions[b] < start.positions[b]) Fail("bracket before its position", pairs, before);
    if (!opening && brackets[b] <= brackets[b - 1] + 3)
      Fail("pair encloses too little", pairs, before);
  }
  for (std::size_t b = brackets.size(); b < 2 * static_cast<std::size_t>(pairs); ++b) {
    if (got.positions[b] != start.positions[b])
      Fail("position of a bracket not placed changed", pairs, before);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Placement start;
  for (std::uint8_t& position : start.positions) position = input.ConsumeIntegral<std::uint8_t>();
  // Markers come often: two byte values in three make one.
  std::string text;
  for (const std::uint8_t byte : input.ConsumeRemainingBytes<std::uint8_t>()) {
    text += byte % 3 == 0 ? '#' : byte % 3 == 1 ? '%' : static_cast<char>(byte);
  }

  if (text.size() > kLongestText) {
    try {
      FindBracketMarkers(text.data(), static_cast<int>(text.size()));
    } catch (const std::length_error&) {
      return 0;
    }
    Fail("a text past 8-bit positions was taken", 1, text);
  }

  for (int pairs = 1; pairs <= kMostPairs; ++pairs) {
    const Placement got = Place(text, pairs, start);
    CheckShape(text, pairs, start, got);
    const Placement expected = Expected(text, pairs, start);
    if (got.text != expected.text) Fail("text differs from the rule's", pairs, text);
    if (got.code != expected.code) Fail("code differs from the rule's", pairs, text);
    if (got.positions != expected.positions) Fail("positions differ from the rule's", pairs, text);
  }
  return 0;
}
