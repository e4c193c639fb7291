// SPDX-License-Identifier: MIT
#include "search/hit_lines.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace morvane {
namespace {

// A pass with hits mostly has a few dozen; a block starts with room for them.
constexpr std::size_t kFirstCapacity = 16 * 1024;

}  // namespace

HitLines::HitLines(const HitLines& other) : ends_(other.ends_), linesOfKinds_(other.linesOfKinds_) {
  if (other.size_ == 0) return;
  text_ = std::unique_ptr<char[]>(new char[other.size_]);
  std::memcpy(text_.get(), other.text_.get(), other.size_);
  // Capacity is just the bytes in use, so the next line written to a copy grows it.
  size_ = capacity_ = other.size_;
}

HitLines& HitLines::operator=(const HitLines& other) {
  // The copy is complete before it is moved in: if allocating throws, this block keeps its lines.
  if (this != &other) *this = HitLines(other);
  return *this;
}

void HitLines::Append(std::string_view line, std::uint8_t kinds) {
  // The extra byte is for the '\n' that EndLine adds. Growing frees the old text, so line must not
  // point into this block.
  char* const room = LineRoom(line.size() + 1);
  std::memcpy(room, line.data(), line.size());
  EndLine(room + line.size(), kinds);
}

void HitLines::ClearAndShrink() {
  clear();
  if (capacity_ > kFirstCapacity) {
    text_.reset();
    // Zero capacity sends the next LineRoom to Grow instead of the freed text.
    capacity_ = 0;
  }
  if (ends_.capacity() * sizeof(End) > kFirstCapacity) std::vector<End>().swap(ends_);
}

void HitLines::Grow(std::size_t room) {
  // Line ends are kept in 32 bits.
  if (room > std::numeric_limits<std::uint32_t>::max() - size_) {
    throw std::length_error("a pass's result lines exceed 4 GiB");
  }
  // Doubling keeps repeated copying rare; a larger need wins: 10000 bytes used, capacity 16384 and
  // room 40000 give 50000.
  const std::size_t capacity = std::max({size_ + room, 2 * capacity_, kFirstCapacity});
  std::unique_ptr<char[]> text(new char[capacity]);
  if (size_ > 0) std::memcpy(text.get(), text_.get(), size_);
  text_ = std::move(text);
  capacity_ = capacity;
}

bool operator==(const HitLines& a, const HitLines& b) {
  // Equal counts are needed before std::equal, which is given no end for b.
  if (a.Text() != b.Text() || a.size() != b.size()) return false;
  return std::equal(a.ends_.begin(), a.ends_.end(), b.ends_.begin(),
                    [](const HitLines::End& x, const HitLines::End& y) {
                      return x.end == y.end && x.kinds == y.kinds;
                    });
}

}  // namespace morvane
