// SPDX-License-Identifier: MIT
#include "search/split/hit_lines.hpp"

#include "search/exact_value.hpp"
#include "search/factorials.hpp"
#include "search/hit_line_kind.hpp"
#include "search/variant_pass.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace morvane {
namespace {

// Turns hit keys back into text lines and files each under the pass of its sign code. The text
// goes through three buffers: the template, a copy with the signs in, and a copy of that with the
// brackets in. Line rebuilds a buffer only when its part of the key differs from the last hit's,
// so sorted keys save work, though the lines come out right in any order. Write then adds the
// factorial marks and the value for the single hit.
class LineWriter {
 public:
  LineWriter(const RunSettings& run, const HitKeyLayout& layout) : run_(run), layout_(layout) {
    std::copy_n(run.templateText.begin(), run.templateLength, pristine_.begin());
    length_ = static_cast<int>(std::strlen(pristine_.data()));
    const char* text = pristine_.data();
    slots_ = FindFactorialSlots(text, length_);
    for (int slot = 0; slot < slots_.count; ++slot) {
      digitCounts_[slot] = static_cast<std::size_t>(
          FactorialText(digits_[slot].data(), static_cast<std::uint8_t>(slots_.numbers[slot])));
    }
    // A '#' belongs to the number after it, a '%' to the number before it.
    int number = -1;
    for (int i = 0; i < length_; ++i) {
      const bool digit = text[i] >= '0' && text[i] <= '9';
      // A number counts at its first digit. In "#12%" the '#' is met while number is still -1 and
      // goes to entry 0, the '1' makes number 0, and the '%' goes to entry 0 too.
      if (digit && (i == 0 || text[i - 1] < '0' || text[i - 1] > '9')) ++number;
      if (text[i] == '#') openingAt_[number + 1] = static_cast<std::uint8_t>(i);
      if (text[i] == '%') closingAt_[number] = static_cast<std::uint8_t>(i);
    }
  }

  HitLine Line(const HitKey& hit) {
    const std::uint32_t signCode = layout_.SignCodeOf(hit.order);
    // Hits that differ only in their factorial mask compare equal here and reuse the placed text.
    const std::uint64_t placementBits = hit.order & ~((std::uint64_t{1} << layout_.maskBits()) - 1);
    if (!ready_ || signCode != signCode_) {
      // Sign comes before Place, which copies the signed text.
      Sign(signCode);
      Place(layout_.PlacementOf(hit.order));
    } else if (placementBits != placementBits_) {
      Place(layout_.PlacementOf(hit.order));
    }
    placementBits_ = placementBits;
    return Write(LineKindOf(layout_.PairsOf(hit.order), run_.options.factorials),
                 layout_.MaskOf(hit.order), hit.value);
  }

 private:
  // The signs of the code, every factorial slot and every marker blank.
  void Sign(std::uint32_t signCode) {
    // Works on a fresh copy, so that the template keeps its markers for the next sign code; the +
    // 1 takes the NUL along.
    std::copy_n(pristine_.begin(), length_ + 1, signed_.begin());
    char* text = signed_.data();
    SubstituteSigns(text, length_, signCode, run_.signSlotCount);
    for (int slot = 0; slot < slots_.count; ++slot) text[slots_.positions[slot]] = ' ';
    std::replace(text, text + length_, '#', ' ');
    std::replace(text, text + length_, '%', ' ');
    signCode_ = signCode;
    ready_ = true;
  }

  void Place(const Placement& placement) {
    // Copying the signed text again wipes the brackets of the placement before.
    std::copy_n(signed_.begin(), length_, placed_.begin());
    for (int g = 0; g < placement.count; ++g) {
      placed_[openingAt_[placement.groups[g].first]] = '(';
      placed_[closingAt_[placement.groups[g].last]] = ')';
    }
  }

  // The first slot has the highest bit: with three factorial slots, slot 0 tests bit 2. Slots past
  // the run's count get a negative bit and stay unmarked.
  bool Marked(std::uint32_t mask, int slot) const {
    const int bit = run_.factorialSlotCount - 1 - slot;
    return run_.options.factorials && bit >= 0 && ((mask >> bit) & 1) != 0;
  }

  // The tag, the text with the marks (factorial lines), the text with the
  // marked numbers' factorials, the value.
  HitLine Write(const HitLineKind& kind, std::uint32_t mask, std::int64_t value) {
    // Room for the tag, the text twice, the factorials' digits, the equals signs and the value.
    // The copies below do not check for space, so a longer line format needs a larger buffer.
    std::array<char, 8 + 2 * kTextBufferSize + 7 * kTextBufferSize + 32> buffer;
    char* out = buffer.data();
    const auto put = [&out](const char* from, std::size_t count) {
      std::memcpy(out, from, count);
      out += count;
    };
    const char* placed = placed_.data();
    const auto length = static_cast<std::size_t>(length_);
    put(kind.tag, std::strlen(kind.tag));
    if (run_.options.factorials && kind.showsMarkedText) {
      char* const marked = out;
      put(placed, length);
      for (int slot = 0; slot < slots_.count; ++slot) {
        // The mark goes into the copy in the buffer, since the placed text serves later hits too.
        if (Marked(mask, slot)) marked[slots_.positions[slot]] = '!';
      }
      put(" = ", 3);
    }
    // Start of the text not copied yet. For "3 +4 " with the 3 marked, its slot at 1, "6" is
    // written, copying resumes at 2, and "+4 " follows. This relies on the slots standing in text
    // order.
    std::size_t from = 0;
    for (int slot = 0; slot < slots_.count; ++slot) {
      if (!Marked(mask, slot)) continue;
      put(placed + from, slots_.numberStarts[slot] - from);
      put(digits_[slot].data(), digitCounts_[slot]);
      from = slots_.positions[slot] + std::size_t{1};
    }
    put(placed + from, length - from);
    put(" = ", 3);
    out = std::to_chars(out, buffer.data() + buffer.size(), value).ptr;
    return {std::string(buffer.data(), out), kind.hitKinds};
  }

  const RunSettings& run_;
  const HitKeyLayout& layout_;
  TextBuffer pristine_{};
  int length_ = 0;  // without the NUL
  FactorialSlots slots_;
  std::array<std::array<char, 20>, kTextBufferSize> digits_{};
  std::array<std::size_t, kTextBufferSize> digitCounts_{};
  std::array<std::uint8_t, kMaxRowNumbers> openingAt_{};
  std::array<std::uint8_t, kMaxRowNumbers> closingAt_{};
  TextBuffer signed_{};
  TextBuffer placed_{};
  // Needed because 0 is a valid sign code, so signCode_ alone cannot show that no text has been
  // built yet.
  bool ready_ = false;
  std::uint32_t signCode_ = 0;
  std::uint64_t placementBits_ = 0;
};

}  // namespace

void WriteHitLines(const RunSettings& run, const HitKeyLayout& layout, std::uint32_t firstSignCode,
                   const std::vector<HitKey>& sorted, std::vector<PassOutcome>& passes) {
  LineWriter writer(run, layout);
  for (const HitKey& hit : sorted) {
    // The first pass belongs to firstSignCode: with 64 there, a hit of code 66 goes to passes[2].
    // A code beyond the passes makes at() throw.
    passes.at(layout.SignCodeOf(hit.order) - firstSignCode).hits.push_back(writer.Line(hit));
  }
}

}  // namespace morvane
