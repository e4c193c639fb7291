// SPDX-License-Identifier: MIT
#include "search/factorials.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/expression_templates.hpp"
#include "search/variant_pass.hpp"
#include "tests/support/factorial_expansion.hpp"

namespace morvane {
namespace {

using test_support::ExpandFactorials;

TextBuffer BufferOf(const std::string& text) {
  TextBuffer buffer{};
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  return buffer;
}

std::string Expanded(const std::string& text) {
  TextBuffer buffer = BufferOf(text);
  const std::uint8_t length = ExpandFactorials(buffer, static_cast<std::uint8_t>(text.size() + 1));
  EXPECT_EQ(length, std::strlen(buffer.data()) + 1) << text;
  return buffer.data();
}

TEST(FactorialText, WritesTheDigitsOfTheFactorial) {
  struct Case {
    std::uint8_t n;
    const char* digits;
  };
  for (const Case& c :
       {Case{0, "1"}, Case{1, "1"}, Case{3, "6"}, Case{4, "24"}, Case{10, "3628800"},
        Case{13, "6227020800"}, Case{20, "2432902008176640000"}}) {
    char buffer[20];
    const int count = FactorialText(buffer, c.n);
    EXPECT_EQ(std::string(buffer, count), c.digits) << int{c.n};
  }
  char buffer[20];
  EXPECT_THROW(FactorialText(buffer, 21), std::out_of_range);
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
  EXPECT_EQ(Expanded(text).size(), 78u);
}

TEST(ExpandFactorials, RefusesATextThatWouldOverflowTheBuffer) {
  std::string text;
  while (text.size() < 90) text += "9!+";
  TextBuffer buffer = BufferOf(text);
  EXPECT_THROW(ExpandFactorials(buffer, static_cast<std::uint8_t>(text.size() + 1)),
               std::length_error);
}

TEST(ApplyFactorialMask, GivesTheLeftmostSlotTheTopBit) {
  struct Case {
    std::uint32_t mask;
    const char* marked;
  };
  for (const Case& c : {Case{0, " 4  /  3   +  2  * 1 "}, Case{1, " 4  /  3!  +  2  * 1 "},
                        Case{2, " 4! /  3   +  2  * 1 "}, Case{3, " 4! /  3!  +  2  * 1 "}}) {
    std::string text = " 4f /  3f  +  2  * 1 ";
    const FactorialSlots slots = FindFactorialSlots(text.data(), static_cast<int>(text.size()));
    ApplyFactorialMask(text.data(), slots, c.mask, 2);
    EXPECT_EQ(text, c.marked) << c.mask;
  }
}

TEST(ExpandMarkedSlots, MatchesTheFullExpansionForEveryMaskOfEveryRow) {
  for (int item = 0; item < kRowItemCount; ++item) {
    std::string text(ExpressionTemplate(item));
    SubstituteSigns(text.data(), static_cast<int>(text.size()), 0b100111001011100100, 9);
    for (char& c : text) {
      if (c == '#') c = '(';
      if (c == '%') c = ' ';
    }
    const auto length = static_cast<std::uint8_t>(text.size() + 1);
    const FactorialSlots slots = FindFactorialSlots(text.c_str(), length);
    const int slotCount = slots.count;
    for (std::uint32_t mask = 0; mask < (1u << slotCount); ++mask) {
      std::string marked = text;
      ApplyFactorialMask(marked.data(), slots, mask, static_cast<std::uint8_t>(slotCount));
      TextBuffer fast{}, full{};
      const std::uint8_t fastLength = ExpandMarkedSlots(marked.c_str(), length, slots, fast);
      EXPECT_EQ(fastLength, ExpandFactorials(marked.c_str(), length, full));
      EXPECT_STREQ(fast.data(), full.data()) << marked;
    }
  }
}

}  // namespace
}  // namespace morvane
