// SPDX-License-Identifier: MIT
#pragma once

#include "views/arrangement.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace morvane {

// The kind of a hit line, read from its tag; empty for any other line of the
// result list (the header, the closing and the interruption line).
std::optional<LineKind> ReadLineKind(std::string_view line);

// The value a hit line ends with; empty when it ends with no whole number of
// the 64-bit range.
std::optional<std::int64_t> ReadLineValue(std::string_view line);

// Reads the hit lines of one row back into arrangements: the checks' own
// reading of the lines, which the views are held to. After its tag, a
// line holds the row's template with every marker replaced by one character
// (a sign; a blank or "!"; a blank or a bracket): the marked text when the
// line shows one, otherwise the text. So each sign, mark and bracket is read
// where its marker stands, and the rest of the text must be the template's.
class ArrangementReader {
 public:
  // Throws std::out_of_range for an item outside the row list.
  explicit ArrangementReader(int rowItem);

  // Empty for a line that is no hit line of the row: another line of the
  // result list, a text of another layout, brackets that are not the tag's
  // pairs (each around two numbers or more, never nested), a mark without
  // the factorial box.
  std::optional<Arrangement> Read(std::string_view line) const;

 private:
  static constexpr int kMostCharacters = 64;  // the template of the row 10..1

  std::string_view template_;
  int count_ = 0;
  std::array<std::uint8_t, kMostNumbers> values_{};
  // Where each marker stands, by number or by gap.
  std::array<int, kMostNumbers> markAt_{};
  std::array<int, kMostNumbers> openAt_{};
  std::array<int, kMostNumbers> closeAt_{};
  std::array<int, kMostNumbers - 1> signAt_{};
  // 0xff where the text must be the template's, 0 at markers.
  std::array<unsigned char, kMostCharacters> fixed_{};
};

}  // namespace morvane
