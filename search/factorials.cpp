// SPDX-License-Identifier: MIT
#include "search/factorials.hpp"

#include <cstring>
#include <stdexcept>

namespace morvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Digits {
  char text[20];
  int count;
};

// The digits of n!, worked out once for every n the expansion allows.
const Digits& FactorialDigits(int n) {
  static const auto kFactorials = [] {
    std::array<Digits, kLargestFactorialArgument + 1> table{};
    for (int k = 0; k <= kLargestFactorialArgument; ++k) {
      table[k].count = FactorialText(table[k].text, static_cast<std::uint8_t>(k));
    }
    return table;
  }();
  if (n < 0 || n > kLargestFactorialArgument) {
    throw std::out_of_range("factorial argument too large");
  }
  return kFactorials[n];
}

// The number written in text[start, end), capped just past the largest
// argument the expansion allows.
int NumberAt(const char* text, int start, int end) {
  int n = 0;
  for (int k = start; k < end && n <= kLargestFactorialArgument; ++k) n = n * 10 + (text[k] - '0');
  return n;
}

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
    const Digits& digits = FactorialDigits(n);
    Append(digits.text, digits.count);
  }
  std::uint8_t length() const { return static_cast<std::uint8_t>(used_); }

 private:
  TextBuffer& buffer_;
  int used_ = 0;
};

}  // namespace

int FactorialText(char* buffer, std::uint8_t n) {
  if (n > kLargestFactorialArgument) throw std::out_of_range("factorial argument too large");
  std::uint64_t product = 1;
  for (std::uint64_t k = 2; k <= n; ++k) product *= k;
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + product % 10);
    product /= 10;
  } while (product != 0);
  for (int i = 0; i < count; ++i) buffer[i] = reversed[count - 1 - i];
  return count;
}

FactorialSlots FindFactorialSlots(const char* text, int length) {
  FactorialSlots slots;
  if (length > static_cast<int>(kTextBufferSize)) throw std::length_error("text too long");
  for (int i = 0; i < length; ++i) {
    if (text[i] != 'f') continue;
    int start = i;
    while (start > 0 && IsDigit(text[start - 1])) --start;
    slots.positions[slots.count] = static_cast<std::uint8_t>(i);
    slots.numberStarts[slots.count] = static_cast<std::uint8_t>(start);
    slots.numbers[slots.count] = NumberAt(text, start, i);
    ++slots.count;
  }
  return slots;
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

void ApplyFactorialMask(char* text, const FactorialSlots& slots, std::uint32_t mask,
                        std::uint8_t slotCount) {
  for (int slot = 0; slot < slots.count; ++slot) {
    const int bit = slotCount - 1 - slot;
    text[slots.positions[slot]] = bit >= 0 && ((mask >> bit) & 1) ? '!' : ' ';
  }
}

}  // namespace morvane
