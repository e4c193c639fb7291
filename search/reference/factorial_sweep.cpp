// SPDX-License-Identifier: MIT
#include "search/reference/factorial_sweep.hpp"

#include "search/reference/candidate_check.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace morvane {
namespace {

// Writes into a text buffer, refusing to run past its end.
class ExpandedText {
 public:
  explicit ExpandedText(TextBuffer& buffer) : buffer_(buffer) {}

  void Append(const char* from, int count) {
    if (used_ + count > static_cast<int>(buffer_.size())) {
      throw std::length_error("expanded text too long");
    }
    std::memcpy(&buffer_[used_], from, static_cast<std::size_t>(count));
    used_ += count;
  }
  void AppendFactorial(int n) {
    const std::string_view digits = FactorialDigits(n);
    Append(digits.data(), static_cast<int>(digits.size()));
  }
  std::uint8_t length() const { return static_cast<std::uint8_t>(used_); }

 private:
  TextBuffer& buffer_;
  int used_ = 0;
};

}  // namespace

void ApplyFactorialMask(char* text, const FactorialSlots& slots, std::uint32_t mask,
                        std::uint8_t slotCount) {
  for (int slot = 0; slot < slots.count; ++slot) {
    const int bit = slotCount - 1 - slot;
    text[slots.positions[slot]] = bit >= 0 && ((mask >> bit) & 1) ? '!' : ' ';
  }
}

std::uint8_t ExpandMarkedSlots(const char* text, std::uint8_t length, const FactorialSlots& slots,
                               TextBuffer& expanded) {
  ExpandedText out(expanded);
  int from = 0;
  for (int slot = 0; slot < slots.count; ++slot) {
    const int at = slots.positions[slot];
    const int start = slots.numberStarts[slot];
    if (text[at] != '!' || start == at) continue;  // a mark without a number stays
    out.Append(text + from, start - from);
    out.AppendFactorial(slots.numbers[slot]);
    from = at + 1;
  }
  out.Append(text + from, length - from);
  return out.length();
}

void SweepFactorials(PassState& pass, const HitLineKind& kind) {
  const int length = pass.length;
  // The marked text starts as the text the sweep found; each mask rewrites
  // only its slots, and the expansion writes the candidate into the working text.
  std::copy_n(pass.working.begin(), length, pass.marked.begin());
  const FactorialSlots slots = FindFactorialSlots(pass.marked.data(), length);
  for (std::uint32_t mask = 0; mask < pass.run.factorialMaskCount; ++mask) {
    ApplyFactorialMask(pass.marked.data(), slots, mask, pass.run.factorialSlotCount);
    ExpandMarkedSlots(pass.marked.data(), static_cast<std::uint8_t>(length), slots, pass.working);
    pass.mask = mask;
    CheckCandidate(pass, kind);
  }
  pass.mask = 0;
}

}  // namespace morvane
