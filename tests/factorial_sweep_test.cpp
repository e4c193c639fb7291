// SPDX-License-Identifier: MIT
#include "search/reference/factorial_sweep.hpp"

#include "search/expression_templates.hpp"
#include "search/factorials.hpp"
#include "search/pass_text.hpp"
#include "tests/support/factorial_expansion.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace morvane {
namespace {

using test_support::ExpandFactorials;

// Checks the two steps that turn a signed row into a text with factorials: a mask marks the chosen
// slots with '!', then the marked numbers are replaced by their values. The first test fixes which
// bit belongs to which slot; the second runs every mask of every row and compares the slot-based
// expansion with the general one from the test support.
TEST(ApplyFactorialMask, GivesTheLeftmostSlotTheTopBit) {
  struct Case {
    std::uint32_t mask;
    const char* marked;
  };
  for (const Case& c : {Case{0, " 4  /  3   +  2  * 1 "}, Case{1, " 4  /  3!  +  2  * 1 "},
                        Case{2, " 4! /  3   +  2  * 1 "}, Case{3, " 4! /  3!  +  2  * 1 "}}) {
    std::string text = " 4f /  3f  +  2  * 1 ";
    const FactorialSlots slots = FindFactorialSlots(text.data(), static_cast<int>(text.size()));
    // With two slots, mask 2 is binary 10 and marks the 4; an unmarked 'f' becomes a blank.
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
      // A fresh copy for each mask, since marking overwrites the 'f' characters.
      std::string marked = text;
      ApplyFactorialMask(marked.data(), slots, mask, static_cast<std::uint8_t>(slotCount));
      TextBuffer fast{}, full{};
      const std::uint8_t fastLength = ExpandMarkedSlots(marked.c_str(), length, slots, fast);
      // The string comparison stops at the NUL, so the returned lengths are compared on their own.
      EXPECT_EQ(fastLength, ExpandFactorials(marked.c_str(), length, full));
      EXPECT_STREQ(fast.data(), full.data()) << marked;
    }
  }
}

}  // namespace
}  // namespace morvane
