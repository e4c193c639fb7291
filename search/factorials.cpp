#include "search/factorials.hpp"

#include <cstring>
#include <stdexcept>

namespace morvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void EnsureRoom(int used, int more) {
  if (used + more > static_cast<int>(kTextBufferSize)) {
    throw std::length_error("expanded text too long");
  }
}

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

std::uint8_t ExpandFactorials(const char* text, std::uint8_t length, TextBuffer& expanded) {
  // The digits of 0! to 20!, worked out once.
  struct Digits {
    char text[20];
    int count;
  };
  static const auto kFactorials = [] {
    std::array<Digits, kLargestFactorialArgument + 1> table{};
    for (int n = 0; n <= kLargestFactorialArgument; ++n) {
      table[n].count = FactorialText(table[n].text, static_cast<std::uint8_t>(n));
    }
    return table;
  }();

  int out = 0;
  const auto append = [&](const char* from, int count) {
    EnsureRoom(out, count);
    std::memcpy(&expanded[out], from, static_cast<std::size_t>(count));
    out += count;
  };
  int from = 0;  // everything before it is written
  while (from < length) {
    const auto* mark = static_cast<const char*>(std::memchr(text + from, '!', length - from));
    if (mark == nullptr) {
      append(text + from, length - from);
      break;
    }
    const int at = static_cast<int>(mark - text);
    int start = at;
    while (start > from && IsDigit(text[start - 1])) --start;
    if (start == at) {  // a mark without a number stays as it is
      append(text + from, at + 1 - from);
    } else {
      int n = 0;
      for (int k = start; k < at; ++k) {
        n = n * 10 + (text[k] - '0');
        if (n > kLargestFactorialArgument) throw std::out_of_range("factorial argument too large");
      }
      append(text + from, start - from);
      append(kFactorials[n].text, kFactorials[n].count);
    }
    from = at + 1;
  }
  return static_cast<std::uint8_t>(out);
}

std::uint8_t ExpandFactorials(TextBuffer& text, std::uint8_t length) {
  TextBuffer expanded;
  const std::uint8_t newLength = ExpandFactorials(text.data(), length, expanded);
  std::memcpy(text.data(), expanded.data(), newLength);
  return newLength;
}

FactorialSlots FindFactorialSlots(const char* text, int length) {
  FactorialSlots slots;
  if (length > static_cast<int>(kTextBufferSize)) throw std::length_error("text too long");
  for (int i = 0; i < length; ++i) {
    if (text[i] == 'f') slots.positions[slots.count++] = static_cast<std::uint8_t>(i);
  }
  return slots;
}

void ApplyFactorialMask(char* text, const FactorialSlots& slots, std::uint32_t mask,
                        std::uint8_t slotCount) {
  for (int slot = 0; slot < slots.count; ++slot) {
    const int bit = slotCount - 1 - slot;
    text[slots.positions[slot]] = bit >= 0 && ((mask >> bit) & 1) ? '!' : ' ';
  }
}

}  // namespace morvane
