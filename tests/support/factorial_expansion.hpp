// SPDX-License-Identifier: MIT
#pragma once

#include "search/text_buffer.hpp"

#include <cstdint>

namespace morvane::test_support {

// The factorials of a text, found by reading it: every number followed by
// "!" is replaced with the digits of its factorial, and the rest of the text
// moves with it. The reference that the search's expansion over known slots
// is checked against. length counts the NUL; returns the new one. Throws
// std::length_error if the result would not fit the buffer, and
// std::out_of_range for a factorial past 20.
std::uint8_t ExpandFactorials(const char* text, std::uint8_t length, TextBuffer& expanded);

// The same, in place.
std::uint8_t ExpandFactorials(TextBuffer& text, std::uint8_t length);

}  // namespace morvane::test_support
