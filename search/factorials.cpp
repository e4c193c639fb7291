#include "search/factorials.hpp"

#include <cstring>
#include <stdexcept>

namespace morvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

std::uint8_t ExpandFactorials(TextBuffer& text, std::uint8_t length) {
  int size = length;
  for (int i = 1; i < size; ++i) {
    if (text[i] != '!' || !IsDigit(text[i - 1])) continue;
    int start = i - 1;
    while (start > 0 && IsDigit(text[start - 1])) --start;
    int n = 0;
    for (int k = start; k < i; ++k) {
      n = n * 10 + (text[k] - '0');
      if (n > kLargestFactorialArgument) throw std::out_of_range("factorial argument too large");
    }
    char digits[20];
    const int count = FactorialText(digits, static_cast<std::uint8_t>(n));
    const int replaced = i + 1 - start;  // the number and its mark
    const int newSize = size - replaced + count;
    if (newSize > static_cast<int>(text.size())) throw std::length_error("expanded text too long");
    std::memmove(&text[start + count], &text[i + 1], static_cast<std::size_t>(size - (i + 1)));
    std::memcpy(&text[start], digits, static_cast<std::size_t>(count));
    size = newSize;
    i = start + count - 1;  // the scan goes on after the inserted digits
  }
  return static_cast<std::uint8_t>(size);
}

void ApplyFactorialMask(char* text, int length, std::uint32_t mask, std::uint8_t slotCount) {
  int slot = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] != 'f') continue;
    const int bit = slotCount - 1 - slot++;
    text[i] = bit >= 0 && ((mask >> bit) & 1) ? '!' : ' ';
  }
}

}  // namespace morvane
