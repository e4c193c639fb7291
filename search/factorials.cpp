// SPDX-License-Identifier: MIT
#include "search/factorials.hpp"

namespace morvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number written in text[start, end), capped just past the largest
// argument the factorials take.
int NumberAt(const char* text, int start, int end) {
  int n = 0;
  // Reading stops once n passes the cap, so a long run of digits cannot overflow: "999" stops at
  // 99. An empty range gives 0.
  for (int k = start; k < end && n <= kLargestFactorialArgument; ++k) n = n * 10 + (text[k] - '0');
  return n;
}

}  // namespace

int FactorialText(char* buffer, std::uint8_t n) {
  std::uint64_t product = Factorial(n);
  char reversed[20];
  int count = 0;
  do {
    // Digits come out lowest first: 5! = 120 is collected as "021" and turned round below.
    reversed[count++] = static_cast<char>('0' + product % 10);
    product /= 10;
  } while (product != 0);
  for (int i = 0; i < count; ++i) buffer[i] = reversed[count - 1 - i];
  return count;
}

std::string_view FactorialDigits(int n) {
  struct Digits {
    char text[20];
    int count;
  };
  // Built on the first call and kept to the program's end, so the returned views stay valid.
  static const auto kFactorials = [] {
    std::array<Digits, kLargestFactorialArgument + 1> table{};
    for (int k = 0; k <= kLargestFactorialArgument; ++k) {
      table[k].count = FactorialText(table[k].text, static_cast<std::uint8_t>(k));
    }
    return table;
  }();
  if (n < 0 || n > kLargestFactorialArgument) throw std::out_of_range("no such factorial");
  return {kFactorials[n].text, static_cast<std::size_t>(kFactorials[n].count)};
}

FactorialSlots FindFactorialSlots(const char* text, int length) {
  FactorialSlots slots;
  // A slot takes one character, so with this bound the slot count cannot outgrow the arrays.
  if (length > static_cast<int>(kTextBufferSize)) throw std::length_error("text too long");
  for (int i = 0; i < length; ++i) {
    if (text[i] != 'f') continue;
    // Walks back over the digits before the slot: in "+12f" the slot is at 3, start ends at 1 and
    // the number is 12. With no digit before it, start stays at the slot and the number is 0.
    int start = i;
    while (start > 0 && IsDigit(text[start - 1])) --start;
    slots.positions[slots.count] = static_cast<std::uint8_t>(i);
    slots.numberStarts[slots.count] = static_cast<std::uint8_t>(start);
    slots.numbers[slots.count] = NumberAt(text, start, i);
    ++slots.count;
  }
  return slots;
}

}  // namespace morvane
