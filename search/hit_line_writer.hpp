// SPDX-License-Identifier: MIT
#pragma once

#include "search/bracket_placers.hpp"
#include "search/factorials.hpp"
#include "search/hit_line_kind.hpp"
#include "search/pass_outcome.hpp"
#include "search/pass_row.hpp"
#include "search/pass_text.hpp"
#include "search/placement_order.hpp"
#include "search/run_settings.hpp"
#include "search/text_buffer.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace morvane {

// Writes the result lines of one pass's hits exactly as the text pass writes
// them: the tag, the text with the candidate's factorial marks (for a kind
// that shows them), the text with every marked number's factorial digits in
// its place, and the value. Reads the pass's text and row, which must
// outlive it.
class HitLineWriter {
 public:
  HitLineWriter(const RunSettings& run, const PassText& text, const PassRow& row);

  // Puts the brackets of a placement (none: no brackets) on the text that
  // the lines after it are written from, as the placers put them.
  void Place(const Placement* placement);

  // Appends the line of the placed candidate with this factorial mask, whose
  // exact value is `value`.
  void Write(const HitLineKind& kind, std::uint32_t mask, std::int64_t value,
             std::vector<HitLine>& lines) const;

 private:
  bool Marked(std::uint32_t mask, int slot) const;

  const PassText& text_;
  const PassRow& row_;
  const bool factorials_;
  const int slotCount_;  // of the run's template
  const BracketMarkers markers_;
  const FactorialSlots slots_;
  std::array<std::string_view, kTextBufferSize> factorialDigits_;  // of each slot's number
  TextBuffer placed_{};                                            // every factorial slot blank
  int placedLength_ = 0;                                           // without its NUL
};

}  // namespace morvane
