// SPDX-License-Identifier: MIT
#include "tests/support/arrangement_reader.hpp"

#include "search/expression_templates.hpp"
#include "search/hit_line_kind.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace morvane {
namespace {

struct Tag {
  std::string_view text;
  LineKind kind;
  bool showsMarkedText;
};

// The tags of the hit lines, in the order of LineKind::Index.
constexpr std::array<Tag, kLineKindCount> kTags = [] {
  std::array<Tag, kLineKindCount> tags{};
  for (int pairs = 0; pairs <= 3; ++pairs) {
    for (const bool factorialBox : {false, true}) {
      const HitLineKind& line = LineKindOf(pairs, factorialBox);
      const LineKind kind{pairs, factorialBox};
      tags[static_cast<std::size_t>(kind.Index())] = {line.tag, kind, line.showsMarkedText};
    }
  }
  return tags;
}();

// Tags differ in their second character, but those with factorials, which
// differ in their fourth: compared there first, in full only where both fit.
const Tag* FindTag(std::string_view line) {
  if (line.size() < 4) return nullptr;
  for (const Tag& tag : kTags) {
    const bool fits = line[1] == tag.text[1] && (tag.text.size() < 4 || line[3] == tag.text[3]);
    if (fits) return line.starts_with(tag.text) ? &tag : nullptr;
  }
  return nullptr;
}

// Whether " = " stands at `at`.
bool EqualsAt(std::string_view text, std::size_t at) {
  return at + 3 <= text.size() && text[at] == ' ' && text[at + 1] == '=' && text[at + 2] == ' ';
}

struct EndValue {
  std::int64_t value;
  std::size_t equals;  // where the "=" before it stands
};

// The whole number that ends the line after a " = ".
std::optional<EndValue> ReadEndValue(std::string_view line) {
  std::size_t start = line.size();
  while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') --start;
  if (start > 0 && line[start - 1] == '-') --start;
  if (start < 3 || !EqualsAt(line, start - 3)) return std::nullopt;
  std::int64_t value = 0;
  const char* const end = line.data() + line.size();
  const auto [stop, error] = std::from_chars(line.data() + start, end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return EndValue{value, start - 2};
}

bool IsSign(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// Whether `present` stands at the marker rather than a blank; anything else
// marks the text bad.
bool MarkerHolds(const char* text, int at, char present, bool& bad) {
  const char c = text[at];
  bad = bad | ((c != ' ') & (c != present));
  return c == present;
}

}  // namespace

std::optional<LineKind> ReadLineKind(std::string_view line) {
  const Tag* const tag = FindTag(line);
  if (tag == nullptr) return std::nullopt;
  return tag->kind;
}

std::optional<std::int64_t> ReadLineValue(std::string_view line) {
  const std::optional<EndValue> end = ReadEndValue(line);
  if (!end) return std::nullopt;
  return end->value;
}

ArrangementReader::ArrangementReader(int rowItem) : template_(ExpressionTemplate(rowItem)) {
  const int width = static_cast<int>(template_.size());
  if (width > kMostCharacters) throw std::out_of_range("a row wider than any of ours");
  // A marker that a number lacks is read at a blank of the template, which
  // the text must have too: it reads as no bracket, no mark.
  const int blank = static_cast<int>(template_.find(' '));
  if (blank < 0) throw std::out_of_range("a row without blanks");
  markAt_.fill(blank);
  openAt_.fill(blank);
  closeAt_.fill(blank);
  for (int i = 0; i < width; ++i) {
    const char c = template_[static_cast<std::size_t>(i)];
    const bool digit = c >= '0' && c <= '9';
    const bool numberStarts = digit && (i == 0 || template_[i - 1] < '0' || template_[i - 1] > '9');
    if (numberStarts) values_[count_++] = 0;
    if (digit)
      values_[count_ - 1] = static_cast<std::uint8_t>(values_[count_ - 1] * 10 + (c - '0'));
    // An opening bracket belongs to the number after it, the rest to the one before.
    if (c == '#') openAt_[count_] = i;
    if (c == 'f') markAt_[count_ - 1] = i;
    if (c == '%') closeAt_[count_ - 1] = i;
    if (c == '$') signAt_[count_ - 1] = i;
    fixed_[i] = c == '#' || c == 'f' || c == '%' || c == '$' ? 0 : 0xff;
  }
}

std::optional<Arrangement> ArrangementReader::Read(std::string_view line) const {
  // Built where it is returned (every return returns it): copying it would
  // cost as much as reading it.
  std::optional<Arrangement> read;
  // tag, [marked text, " = "], text, " = ", value: the first text holds the marks.
  const Tag* const tag = FindTag(line);
  if (tag == nullptr) return read;
  const std::string_view body = line.substr(tag->text.size());
  const std::size_t width = template_.size();
  if (!EqualsAt(body, width)) return read;
  const char* const text = body.data();
  // Compared eight characters at a time.
  std::uint64_t differs = 0;
  std::size_t i = 0;
  for (; i + 8 <= width; i += 8) {
    std::uint64_t have, want, fixed;
    std::memcpy(&have, text + i, 8);
    std::memcpy(&want, template_.data() + i, 8);
    std::memcpy(&fixed, fixed_.data() + i, 8);
    differs |= (have ^ want) & fixed;
  }
  for (; i < width; ++i) differs |= (text[i] ^ template_[i]) & fixed_[i];
  if (differs != 0) return read;

  Arrangement& arrangement = read.emplace();
  arrangement.kind = tag->kind;
  arrangement.count = count_;
  bool bad = false;
  for (int gap = 0; gap + 1 < count_; ++gap) {
    const char sign = text[signAt_[gap]];
    bad = bad | !IsSign(sign);
    arrangement.signs[gap] = sign;
  }
  // Pairs stand one after the other, each around two numbers or more.
  int openedAt = -1;  // the first number of the pair still open
  int pairs = 0;
  bool marked = false;
  for (int n = 0; n < count_; ++n) {
    ArrangedNumber& number = arrangement.numbers[n];
    number.value = values_[n];
    number.marked = MarkerHolds(text, markAt_[n], '!', bad);
    number.opens = MarkerHolds(text, openAt_[n], '(', bad);
    number.closes = MarkerHolds(text, closeAt_[n], ')', bad);
    marked = marked | number.marked;
    bad = bad | (number.opens & (openedAt >= 0));
    openedAt = number.opens ? n : openedAt;
    bad = bad | (number.closes & ((openedAt < 0) | (openedAt == n)));
    openedAt = number.closes ? -1 : openedAt;
    pairs += number.closes ? 1 : 0;
  }
  bad = bad | (openedAt >= 0) | (pairs != tag->kind.pairs) | (marked & !tag->kind.factorialBox);
  const std::optional<EndValue> end = ReadEndValue(body);
  // The marked text comes first, then a " = ", where the line shows it.
  bad = bad || !end || (end->equals != width + 1) != tag->showsMarkedText;
  if (bad) {
    read.reset();
  } else {
    arrangement.value = end->value;
  }
  return read;
}

}  // namespace morvane
