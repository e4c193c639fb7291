// SPDX-License-Identifier: MIT
#include "search/hit_line_writer.hpp"

#include "search/factorials.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace morvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "00" to "99", for writing a number two digits at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes a whole number's digits at `out`, `end` at most; returns their end.
// Most values are years, of four digits or fewer: those without to_chars,
// which first counts the digits.
char* WriteWhole(char* out, char* end, std::int64_t value) {
  if (value < 0 || value >= 10000) return std::to_chars(out, end, value).ptr;
  const auto v = static_cast<unsigned>(value);
  const char* const high = &kDigitPairs[2 * (v / 100)];
  const char* const low = &kDigitPairs[2 * (v % 100)];
  if (v >= 1000) {
    std::memcpy(out, high, 2);
    std::memcpy(out + 2, low, 2);
    return out + 4;
  }
  if (v >= 100) {
    out[0] = high[1];
    std::memcpy(out + 1, low, 2);
    return out + 3;
  }
  if (v >= 10) {
    std::memcpy(out, low, 2);
    return out + 2;
  }
  out[0] = low[1];
  return out + 1;
}

}  // namespace

HitLineWriter::Piece HitLineWriter::MakePiece(const char* text, std::size_t length) {
  Piece piece{};
  if (length > sizeof piece.text) throw std::length_error("line piece too long");
  std::memcpy(piece.text, text, length);
  piece.length = static_cast<std::uint8_t>(length);
  return piece;
}

HitLineWriter::HitLineWriter(const RunSettings& run, const PassText& text, const PassRow& row)
    : factorials_(run.options.factorials), row_(row) {
  const char* const chars = text.text.data();
  textLength_ = strnlen(chars, static_cast<std::size_t>(text.length));
  if (textLength_ > kTextCopy) throw std::length_error("pass text too long for its line pieces");
  int slot = 0;  // factorial slots so far, from the left
  for (std::size_t i = 0; i < textLength_; ++i) {
    const char c = chars[i];
    blank_[i] = c == '#' || c == '%' || c == 'f' ? ' ' : c;
    if (c != 'f') continue;
    const int bit = run.factorialSlotCount - 1 - slot++;
    if (bit < 0 || bit >= 32) continue;  // never marked
    Mark& mark = marks_[bit];
    mark.slot = static_cast<std::uint8_t>(i);
    std::size_t start = i;
    while (start > 0 && IsDigit(chars[start - 1])) --start;
    int number = 0;
    for (std::size_t k = start; k < i && number <= kLargestFactorialArgument; ++k) {
      number = number * 10 + (chars[k] - '0');
    }
    mark.numberStart = static_cast<std::uint8_t>(start);
    const std::string_view digits = FactorialDigits(number);
    mark.digits = MakePiece(digits.data(), digits.size());
    markBits_ |= std::uint32_t{1} << bit;
  }
  equals_ = MakePiece(" = ", 3);
  // Every copy writes a whole piece or kTextCopy bytes: the tag, the marked
  // text, two " = ", the text with a copy per mark and its digits, the value
  // and its '\n'.
  mostLine_ = 3 * sizeof(Piece) + 3 * kTextCopy + 32 * sizeof(Piece) + 21;
  Place(nullptr);
}

void HitLineWriter::Place(const Placement* placement) {
  std::memcpy(placed_.data(), blank_.data(), kTextCopy);
  for (int g = 0; placement != nullptr && g < placement->count; ++g) {
    placed_[row_.openingAt[placement->groups[g].first]] = '(';
    placed_[row_.closingAt[placement->groups[g].last]] = ')';
  }
}

void HitLineWriter::SetTag(const HitLineKind& kind) {
  tag_ = MakePiece(kind.tag, std::strlen(kind.tag));
  tagKind_ = &kind;
}

void HitLineWriter::Write(const HitLineKind& kind, std::span<const Hit> hits, HitLines& lines) {
  if (&kind != tagKind_) SetTag(kind);
  char* out = lines.LineRoom(hits.size() * mostLine_);
  const auto put = [&out](const Piece& piece) {
    std::memcpy(out, &piece, sizeof piece);
    out += piece.length;
  };
  const auto copyText = [&out, this](std::size_t from, std::size_t to) {
    std::memcpy(out, placed_.data() + from, kTextCopy);
    out += to - from;
  };
  const bool showsMarks = factorials_ && kind.showsMarkedText;
  for (const Hit& hit : hits) {
    char* const line = out;
    put(tag_);
    const std::uint32_t marks = factorials_ ? hit.mask & markBits_ : 0;
    if (showsMarks) {
      // The marks go on a copy of the text: written after it, in place.
      char* const marked = out;
      copyText(0, textLength_);
      for (std::uint32_t bits = marks; bits != 0; bits &= bits - 1) {
        marked[marks_[std::countr_zero(bits)].slot] = '!';
      }
      put(equals_);
    }
    // The leftmost marked number first: the highest bit.
    std::size_t from = 0;
    for (std::uint32_t bits = marks; bits != 0;) {
      const int bit = std::bit_width(bits) - 1;
      bits &= ~(std::uint32_t{1} << bit);
      const Mark& mark = marks_[bit];
      copyText(from, mark.numberStart);
      put(mark.digits);
      from = mark.slot + std::size_t{1};
    }
    copyText(from, textLength_);
    put(equals_);
    out = WriteWhole(out, line + mostLine_ - 1, hit.value);
    lines.EndLine(out, kind.hitKinds);
    ++out;  // past the '\n'
  }
}

}  // namespace morvane
