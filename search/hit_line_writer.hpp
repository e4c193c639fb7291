// SPDX-License-Identifier: MIT
#pragma once

#include "search/exact_value.hpp"
#include "search/hit_line_kind.hpp"
#include "search/hit_lines.hpp"
#include "search/pass_row.hpp"
#include "search/pass_text.hpp"
#include "search/placement_order.hpp"
#include "search/run_settings.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace morvane {

// Writes the result lines of one pass's hits exactly as the text pass writes
// them: the tag, the text with the candidate's factorial marks (for a kind
// that shows them), the text with every marked number's factorial digits in
// its place, and the value. A line is copied together from pieces made once
// for the pass (the text with its signs, each number's mark and factorial
// digits) and once for each placement (its brackets on the text), in copies
// of a fixed size.
class HitLineWriter {
 public:
  // Throws std::length_error for a pass text longer than the pieces hold.
  HitLineWriter(const RunSettings& run, const PassText& text, const PassRow& row);

  // The brackets of a placement (none: no brackets) for the lines after it.
  void Place(const Placement* placement);

  // A hit of the placed candidate: its factorial mask and exact value.
  struct Hit {
    std::uint32_t mask;
    std::int64_t value;
  };
  // Appends the lines of these hits, in their order: a placement's at once,
  // with one call and one look at the room left.
  void Write(const HitLineKind& kind, std::span<const Hit> hits, HitLines& lines);

 private:
  // The text is copied kTextCopy bytes at a time, whatever its length.
  static constexpr std::size_t kTextCopy = 80;

  // Up to 15 bytes of text and their count, copied as one 16-byte block.
  struct Piece {
    char text[15];
    std::uint8_t length;
  };
  // A number's factorial mark.
  struct Mark {
    std::uint8_t slot = 0;         // where the mark stands
    std::uint8_t numberStart = 0;  // of the number it follows
    Piece digits{};                // of the number's factorial
  };

  static Piece MakePiece(const char* text, std::size_t length);
  void SetTag(const HitLineKind& kind);

  const bool factorials_;
  std::size_t textLength_ = 0;
  std::size_t mostLine_ = 0;
  std::array<char, kTextCopy> blank_{};  // the text, every marker and slot blank
  // The placed text, and room for a copy that starts anywhere in it.
  std::array<char, 2 * kTextCopy> placed_{};
  const PassRow& row_;            // where each number's brackets go
  std::uint32_t markBits_ = 0;    // the mask bits of marks there are
  std::array<Mark, 32> marks_{};  // by mask bit
  Piece tag_{};
  const HitLineKind* tagKind_ = nullptr;
  Piece equals_{};
};

}  // namespace morvane
