#pragma once

#include "search/search_window.hpp"
#include "search/text_buffer.hpp"

#include <cstdint>

namespace morvane {

// Whole values from low to high, both ends included. 64-bit, since the
// year plus the tolerance can pass the 32-bit range.
struct AcceptanceWindow {
  std::int64_t low = 0;
  std::int64_t high = 0;

  bool Contains(std::int64_t value) const { return low <= value && value <= high; }
};

// The values a run fixes at its start and every pass reads.
struct RunSettings {
  TextBuffer templateText{};
  std::uint16_t templateLength = 0;  // counts the terminating NUL
  std::uint8_t signSlotCount = 0;
  std::uint8_t factorialSlotCount = 0;
  std::uint32_t signCodeCount = 1;
  std::uint32_t factorialMaskCount = 1;
  std::int32_t targetYear = 0;
  std::int32_t tolerance = 0;
  OptionBoxes options;
  bool plainPass = false;          // no box checked
  bool factorialOnlyPass = false;  // only the factorial box checked

  // Plain arrangements may lie up to the tolerance above the year, all
  // others up to the tolerance below it.
  AcceptanceWindow UpperWindow() const {
    return {targetYear, std::int64_t{targetYear} + tolerance};
  }
  AcceptanceWindow LowerWindow() const {
    return {std::int64_t{targetYear} - tolerance, targetYear};
  }
};

// Loads the row's template and counts its slots. Throws std::out_of_range for
// an item outside 0..6.
RunSettings MakeRunSettings(int rowItem, std::int32_t targetYear, std::int32_t tolerance,
                            const OptionBoxes& options);

}  // namespace morvane
