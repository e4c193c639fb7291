// SPDX-License-Identifier: MIT
#include "search/factorials.hpp"

#include "search/expression_templates.hpp"
#include "search/pass_text.hpp"
#include "tests/support/factorial_expansion.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace morvane {
namespace {

using test_support::ExpandFactorials;

// Checks factorial values, their digits, and the expansion that rewrites a number followed by '!'
// as its factorial inside a fixed-size buffer. The helpers put a string into such a buffer, expand
// it in place and return the result, so that the tests can compare plain strings.
TextBuffer BufferOf(const std::string& text) {
  TextBuffer buffer{};
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  return buffer;
}

std::string Expanded(const std::string& text) {
  TextBuffer buffer = BufferOf(text);
  // The length counts the NUL on the way in and on the way out.
  const std::uint8_t length = ExpandFactorials(buffer, static_cast<std::uint8_t>(text.size() + 1));
  EXPECT_EQ(length, std::strlen(buffer.data()) + 1) << text;
  return buffer.data();
}

TEST(Factorial, GivesTheValueAndItsDigits) {
  struct Case {
    std::uint8_t n;
    std::uint64_t value;
    const char* digits;
  };
  for (const Case& c : {Case{0, 1, "1"}, Case{1, 1, "1"}, Case{3, 6, "6"}, Case{4, 24, "24"},
                        Case{10, 3628800, "3628800"}, Case{13, 6227020800, "6227020800"},
                        Case{20, 2432902008176640000, "2432902008176640000"}}) {
    EXPECT_EQ(Factorial(c.n), c.value) << int{c.n};
    char buffer[20];
    const int count = FactorialText(buffer, c.n);
    // The string is built from the returned count, so the test does not rely on a NUL after the
    // digits.
    EXPECT_EQ(std::string(buffer, count), c.digits) << int{c.n};
    EXPECT_EQ(FactorialDigits(c.n), c.digits) << int{c.n};
  }
  char buffer[20];
  // 20! is the largest factorial that fits 64 unsigned bits, so 21 must be refused.
  EXPECT_THROW(FactorialText(buffer, 21), std::out_of_range);
  EXPECT_THROW(Factorial(21), std::out_of_range);
  EXPECT_THROW(FactorialDigits(21), std::out_of_range);
  EXPECT_THROW(FactorialDigits(-1), std::out_of_range);
}

TEST(ExpandFactorials, ReplacesEachMarkedNumberAndMovesTheRest) {
  EXPECT_EQ(Expanded("(4! -  3!) /  2  + 1 "), "(24 -  6) /  2  + 1 ");
  EXPECT_EQ(Expanded(" 10! +  9 "), " 3628800 +  9 ");  // both digits of 10
  EXPECT_EQ(Expanded(" 3! * 2"), " 6 * 2");             // one shorter
  EXPECT_EQ(Expanded("4!"), "24");                      // at the very start and end
  EXPECT_EQ(Expanded(" 4  +  3 "), " 4  +  3 ");        // nothing marked
  EXPECT_EQ(Expanded("5!)+(3!)"), "120)+(6)");
}

TEST(ExpandFactorials, LongestTextOfTheSearchFits) {
  std::string text(ExpressionTemplate(0));
  SubstituteSigns(text.data(), static_cast<int>(text.size()), 0, 9);
  for (char& c : text) {
    if (c == 'f') c = '!';
    if (c == '#' || c == '%') c = ' ';
  }
  // The row has 64 characters. Expanding 10! down to 3! changes the length by 4, 4, 3, 2, 1, 1, 0
  // and -1, which adds 14.
  EXPECT_EQ(Expanded(text).size(), 78u);
}

TEST(ExpandFactorials, RefusesATextThatWouldOverflowTheBuffer) {
  // Thirty times "9!+" makes 90 characters, which fit before the expansion; with 362880 for each
  // 9! they would grow to 210.
  std::string text;
  while (text.size() < 90) text += "9!+";
  TextBuffer buffer = BufferOf(text);
  EXPECT_THROW(ExpandFactorials(buffer, static_cast<std::uint8_t>(text.size() + 1)),
               std::length_error);
}

}  // namespace
}  // namespace morvane
