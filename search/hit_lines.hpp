// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// The hit counters a result line raises, in this order: its pair counter,
// then the factorial counter.
enum HitKind : std::uint8_t {
  kNoHitCounter = 0,
  kOnePairHit = 1 << 0,
  kTwoPairHit = 1 << 1,
  kThreePairHit = 1 << 2,
  kFactorialHit = 1 << 3,
};

// One result line of its own.
struct HitLine {
  std::string text;
  std::uint8_t kinds = kNoHitCounter;

  friend bool operator==(const HitLine&, const HitLine&) = default;
};

// One line of a block, read in place.
struct HitLineView {
  std::string_view text;  // without its '\n'
  std::uint8_t kinds = kNoHitCounter;

  operator HitLine() const { return {std::string(text), kinds}; }
};

// The result lines of one pass as one text, each line ending in '\n', with
// where each ends and the counters it raises: written and read without an
// allocation per line.
class HitLines {
 public:
  HitLines() = default;
  HitLines(const HitLines& other);
  HitLines& operator=(const HitLines& other);
  HitLines(HitLines&&) noexcept = default;
  HitLines& operator=(HitLines&&) noexcept = default;

  // Writing a line in place: room for `most` bytes at the end of the text,
  // then EndLine with the end of what was written there (at most `most`
  // bytes past the room's start, less one for the '\n' that EndLine adds).
  // Bytes past that end may be scribbled on; they are not part of the text.
  char* LineRoom(std::size_t most) {
    if (capacity_ - size_ < most) Grow(most);
    return text_.get() + size_;
  }
  void EndLine(char* end, std::uint8_t kinds) {
    *end++ = '\n';
    size_ = static_cast<std::size_t>(end - text_.get());
    ends_.push_back({static_cast<std::uint32_t>(size_), kinds});
    ++linesOfKinds_[kinds & 15];
  }
  void Append(std::string_view line, std::uint8_t kinds);
  // No lines; the storage stays for the next ones.
  void clear() {
    size_ = 0;
    ends_.clear();
    linesOfKinds_ = {};
  }
  // No lines, and no more storage than a new block starts with: blocks that
  // serve pass after pass would each keep the room of the most lines they
  // ever took.
  void ClearAndShrink();

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // Every line, each ending in '\n'.
  std::string_view Text() const { return {text_.get(), size_}; }
  std::string_view Line(std::size_t i) const {
    const std::size_t from = i == 0 ? 0 : ends_[i - 1].end;
    return {text_.get() + from, ends_[i].end - 1 - from};
  }
  std::uint8_t Kinds(std::size_t i) const { return ends_[i].kinds; }
  // How many lines raise each combination of counters (kinds & 15), counted
  // as they are written, so that handing the lines on reads none of them.
  const std::array<std::uint32_t, 16>& LinesOfKinds() const { return linesOfKinds_; }
  // A copy of line i.
  HitLine operator[](std::size_t i) const { return HitLineView{Line(i), Kinds(i)}; }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = HitLineView;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = HitLineView;

    const_iterator() = default;
    HitLineView operator*() const { return {lines_->Line(i_), lines_->Kinds(i_)}; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++i_;
      return before;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    friend class HitLines;
    const_iterator(const HitLines* lines, std::size_t i) : lines_(lines), i_(i) {}
    const HitLines* lines_ = nullptr;
    std::size_t i_ = 0;
  };
  using iterator = const_iterator;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  friend bool operator==(const HitLines& a, const HitLines& b);

 private:
  struct End {
    std::uint32_t end;  // of the line's '\n', plus one
    std::uint8_t kinds;
  };

  void Grow(std::size_t room);

  std::unique_ptr<char[]> text_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::vector<End> ends_;
  std::array<std::uint32_t, 16> linesOfKinds_{};
};

}  // namespace morvane
