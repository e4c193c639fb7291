// SPDX-License-Identifier: MIT
#include "views/placed_expression.hpp"

#include <bit>
#include <cstring>

namespace morvane {

// Runs before Write, which reuses this text and its mark offsets for each mask.
void PlacedExpression::Place(const Arrangement& unmarked, int markable) {
  length_ = static_cast<std::size_t>(WriteExpression(unmarked, text_.data(), markAt_.data()) -
                                     text_.data());
  markable_ = markable;
}

char* PlacedExpression::Write(std::uint32_t mask, char* out) const {
  std::size_t from = 0;
  // The leftmost marked number first: the highest bit.
  for (std::uint32_t bits = mask; bits != 0;) {
    const int bit = std::bit_width(bits) - 1;
    bits &= ~(std::uint32_t{1} << bit);
    // With markable_ 4, bit 2 stands for number 1, so its mark goes at markAt_[1].
    const std::size_t at = markAt_[static_cast<std::size_t>(markable_ - 1 - bit)];
    // Copies kCopy bytes even for a shorter piece; the mark and the next copy overwrite the
    // excess.
    std::memcpy(out, text_.data() + from, kCopy);
    out += at - from;
    *out++ = '!';
    from = at;
  }
  std::memcpy(out, text_.data() + from, kCopy);
  // Bytes past the returned end are leftovers.
  return out + (length_ - from);
}

}  // namespace morvane
