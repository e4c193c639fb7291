// SPDX-License-Identifier: MIT
#include "search/expression_templates.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace morvane {
namespace {

// Serves seven fixed rows of descending numbers from two tables that share one index, so a row
// changed in one must change in the other. The two lookups throw on a bad item, while LoadTemplate
// returns with its outputs untouched. The 2 and the 1 carry no 'f', since their factorials equal
// themselves.
constexpr std::array<std::string_view, kRowItemCount> kTemplates = {
    "#10f $ #9f% $ #8f% $ #7f% $ #6f% $ #5f% $ #4f% $ #3f% $ #2% $ 1%",
    "#9f $ #8f% $ #7f% $ #6f% $ #5f% $ #4f% $ #3f% $ #2% $ 1%",
    "#8f $ #7f% $ #6f% $ #5f% $ #4f% $ #3f% $ #2% $ 1%",
    "#7f $ #6f% $ #5f% $ #4f% $ #3f% $ #2% $ 1%",
    "#6f $ #5f% $ #4f% $ #3f% $ #2% $ 1%",
    "#5f $ #4f% $ #3f% $ #2% $ 1%",
    "#4f $ #3f% $ #2% $ 1%",
};

constexpr std::array<std::string_view, kRowItemCount> kLabels = {
    "10 ? 9 ? 8 ? 7 ? 6 ? 5 ? 4 ? 3 ? 2 ? 1",
    "9 ? 8 ? 7 ? 6 ? 5 ? 4 ? 3 ? 2 ? 1",
    "8 ? 7 ? 6 ? 5 ? 4 ? 3 ? 2 ? 1",
    "7 ? 6 ? 5 ? 4 ? 3 ? 2 ? 1",
    "6 ? 5 ? 4 ? 3 ? 2 ? 1",
    "5 ? 4 ? 3 ? 2 ? 1",
    "4 ? 3 ? 2 ? 1",
};

bool IsRowItem(int item) { return item >= 0 && item < kRowItemCount; }

}  // namespace

std::string_view ExpressionTemplate(int item) {
  if (!IsRowItem(item)) throw std::out_of_range("no row item " + std::to_string(item));
  return kTemplates[item];
}

std::string_view RowLabel(int item) {
  if (!IsRowItem(item)) throw std::out_of_range("no row item " + std::to_string(item));
  return kLabels[item];
}

// For example, n = 10 gives item 0 and n = 4 gives item 6; the -1 for 3 or 11 fails IsRowItem.
int RowItemStartingAt(int n) { return n >= 4 && n <= 10 ? 10 - n : -1; }

void LoadTemplate(int item, TextBuffer& text, std::uint16_t& length) {
  if (!IsRowItem(item)) return;
  const std::string_view source = kTemplates[item];
  std::copy(source.begin(), source.end(), text.begin());
  // A view's size leaves out the NUL, so it is written apart and counted in length: item 6 has 21
  // characters and gives 22.
  text[source.size()] = '\0';
  length = static_cast<std::uint16_t>(source.size() + 1);
}

int CountMarkers(const char* text, int length, char marker) {
  return static_cast<int>(std::count(text, text + length, marker));
}

}  // namespace morvane
