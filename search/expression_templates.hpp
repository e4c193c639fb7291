// SPDX-License-Identifier: MIT
#pragma once

#include "search/text_buffer.hpp"

#include <cstdint>
#include <string_view>

namespace morvane {

// Rows of the row list: item 0 is 10..1, item 6 is 4..1.
inline constexpr int kRowItemCount = 7;

// The row N..1 with markers: '$' sign slot, 'f' factorial slot,
// '#' possible opening bracket, '%' possible closing bracket.
// Throws std::out_of_range for an item outside 0..6.
std::string_view ExpressionTemplate(int item);

// The row's label in the row list, e.g. "4 ? 3 ? 2 ? 1".
std::string_view RowLabel(int item);

// Item of the row that starts at the number n (10..4); -1 for any other n.
int RowItemStartingAt(int n);

// Copies the item's template, its NUL included, into text and sets length to
// the bytes copied. Leaves both as they are for an item outside 0..6.
void LoadTemplate(int item, TextBuffer& text, std::uint16_t& length);

// Number of positions in 0..length-1 that hold the marker.
int CountMarkers(const char* text, int length, char marker);

}  // namespace morvane
