// SPDX-License-Identifier: MIT
#pragma once

#include "search/run_settings.hpp"
#include "search/text_buffer.hpp"

#include <cstdint>

namespace morvane {

// The j-th sign slot '$' from the left takes base-4 digit (slotCount - 1 - j)
// of signCode: 0 "+", 1 "-", 2 "*", 3 "/".
void SubstituteSigns(char* text, int length, std::uint32_t signCode, std::uint8_t slotCount);

// The text every candidate of one sign code is made from: the run's template
// with the signs in place, its bracket markers still markers, and no factorial
// slot left when the factorial box is unchecked.
struct PassText {
  TextBuffer text{};
  int length = 0;  // counts the terminating NUL
};

// Throws std::length_error for a template longer than a text buffer.
PassText MakePassText(const RunSettings& run, std::uint32_t signCode);

}  // namespace morvane
