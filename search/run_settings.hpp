// SPDX-License-Identifier: MIT
#pragma once

#include "search/search_window.hpp"
#include "search/text_buffer.hpp"

#include <cstdint>
#include <limits>

namespace morvane {

// Whole values from low to high, both ends included. 64-bit, since the
// year plus the tolerance can pass the 32-bit range.
struct ValueRange {
  std::int64_t low = 0;
  std::int64_t high = 0;

  bool Contains(std::int64_t value) const { return low <= value && value <= high; }
  bool empty() const { return low > high; }
};

// How hits are found: by joining parts of arrangements split at the middle
// of the row (the engine), by visiting every candidate and deciding it from
// its structure, or as texts through the expression parser. The last two are
// the references the engine is checked against.
enum class Evaluator { Split, Compiled, Parser };

// Whole values the window's result list takes: the signed 32-bit range.
inline constexpr ValueRange kWindowWholeRange{std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max()};
// Whole values the terminal search takes.
inline constexpr ValueRange kFullWholeRange{std::numeric_limits<std::int64_t>::min(),
                                            std::numeric_limits<std::int64_t>::max()};

// The values a run fixes at its start and every pass reads.
struct RunSettings {
  TextBuffer templateText{};
  std::uint16_t templateLength = 0;  // counts the terminating NUL
  std::uint8_t signSlotCount = 0;
  std::uint8_t factorialSlotCount = 0;
  std::uint32_t signCodeCount = 1;
  std::uint32_t factorialMaskCount = 1;
  std::int64_t targetYear = 0;
  std::int64_t tolerance = 0;                 // not negative
  ValueRange wholeRange = kWindowWholeRange;  // a hit's value lies in it
  OptionBoxes options;
  bool plainPass = false;          // no box checked
  bool factorialOnlyPass = false;  // only the factorial box checked
  Evaluator evaluator = Evaluator::Split;
  // Passes count their hits by value and kind (PassOutcome::counts) and
  // write no lines; hits with a pair that changes nothing are then counted
  // apart when essentialBracketsOnly.
  bool countsOnly = false;
  bool essentialBracketsOnly = false;
  // Unless countsOnly, passes hand their hits as decided
  // (PassOutcome::decided), and write their lines only with linesToo.
  bool decidedHits = false;
  bool linesToo = false;

  // Plain arrangements may lie up to the tolerance above the year, all
  // others up to the tolerance below it; either way inside the whole range.
  ValueRange UpperRange() const;
  ValueRange LowerRange() const;
};

// Loads the row's template and counts its slots. Throws std::out_of_range for
// an item outside 0..6.
RunSettings MakeRunSettings(int rowItem, std::int64_t targetYear, std::int64_t tolerance,
                            const OptionBoxes& options);

}  // namespace morvane
