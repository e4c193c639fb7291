// SPDX-License-Identifier: MIT
#include "search/expression_templates.hpp"

#include "search/pass_text.hpp"
#include "search/run_settings.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

// Checks the row templates of the search: their length and slots, the counts that the run settings
// derive from them, how they load into a text buffer and how a sign code fills them. A list item
// from 0 to 6 names the row that starts at 10 minus the item. The tables give the expected counts
// row by row, and the other tests take one or two rows apart character by character.
struct RowCounts {
  int item;
  int length;  // counting the NUL
  int signSlots;
  // Four signs for each slot, so 4 to the power of signSlots: 3 slots give 64.
  std::uint32_t signCodes;
  int factorialSlots;
  // Each slot is marked or not, so 2 to the power of factorialSlots: 2 slots give 4.
  std::uint32_t factorialMasks;
};

class TemplateOfRow : public testing::TestWithParam<RowCounts> {};

TEST_P(TemplateOfRow, HasItsLengthAndSlots) {
  const RowCounts& row = GetParam();
  TextBuffer text{};
  std::uint16_t length = 0;
  LoadTemplate(row.item, text, length);
  EXPECT_EQ(length, row.length);
  EXPECT_EQ(text[length - 1], '\0');
  EXPECT_EQ(std::string(text.data()), ExpressionTemplate(row.item));
  EXPECT_EQ(CountMarkers(text.data(), length, '#'), row.signSlots);
  // As many as '#', because the first number has no '%' and the last has no '#'.
  EXPECT_EQ(CountMarkers(text.data(), length, '%'), row.signSlots);

  const RunSettings run = MakeRunSettings(row.item, 2020, 0, {false, false, false, true});
  EXPECT_EQ(run.signSlotCount, row.signSlots);
  EXPECT_EQ(run.signCodeCount, row.signCodes);
  EXPECT_EQ(run.factorialSlotCount, row.factorialSlots);
  EXPECT_EQ(run.factorialMaskCount, row.factorialMasks);
  // Without the factorial box a single mask is left, whatever the row.
  EXPECT_EQ(MakeRunSettings(row.item, 2020, 0, {}).factorialMaskCount, 1u);
  EXPECT_EQ(RowItemStartingAt(10 - row.item), row.item);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TemplateOfRow,
    testing::Values(RowCounts{0, 65, 9, 262144, 8, 256}, RowCounts{1, 57, 8, 65536, 7, 128},
                    RowCounts{2, 50, 7, 16384, 6, 64}, RowCounts{3, 43, 6, 4096, 5, 32},
                    RowCounts{4, 36, 5, 1024, 4, 16}, RowCounts{5, 29, 4, 256, 3, 8},
                    RowCounts{6, 22, 3, 64, 2, 4}),
    [](const testing::TestParamInfo<RowCounts>& info) {
      return "From" + std::to_string(10 - info.param.item);
    });

TEST(LoadTemplate, WritesTheRowWithItsMarkers) {
  EXPECT_EQ(ExpressionTemplate(6), "#4f $ #3f% $ #2% $ 1%");
  EXPECT_EQ(ExpressionTemplate(0).substr(0, 4), "#10f");
  EXPECT_EQ(RowLabel(0), "10 ? 9 ? 8 ? 7 ? 6 ? 5 ? 4 ? 3 ? 2 ? 1");
  EXPECT_EQ(RowLabel(6), "4 ? 3 ? 2 ? 1");
}

TEST(LoadTemplate, RestoresTheTemplateOverAnExpandedText) {
  TextBuffer text;
  text.fill('x');
  std::uint16_t length = 0;
  LoadTemplate(0, text, length);
  const TextBuffer first = text;
  // A pass leaves a longer, rewritten text behind.
  SubstituteSigns(text.data(), length, 12345, 9);
  // Other filler than before, so the text and its NUL must both come from the second load.
  text.fill('!');
  LoadTemplate(0, text, length);
  EXPECT_EQ(std::string(text.data()), std::string(first.data()));
  EXPECT_EQ(length, 65);
}

TEST(LoadTemplate, IgnoresAnItemOutsideTheList) {
  for (const int item : {-1, 7, 100}) {
    TextBuffer text{};
    // Marks the buffer and the length, to show that a bad item leaves both untouched, while
    // MakeRunSettings throws for it.
    text[0] = 'k';
    std::uint16_t length = 3;
    LoadTemplate(item, text, length);
    EXPECT_EQ(text[0], 'k') << item;
    EXPECT_EQ(length, 3) << item;
    EXPECT_THROW(MakeRunSettings(item, 2020, 0, {}), std::out_of_range) << item;
  }
  // Rows start at 4 to 10, so 3 and 11 lie just outside.
  EXPECT_EQ(RowItemStartingAt(3), -1);
  EXPECT_EQ(RowItemStartingAt(11), -1);
}

TEST(SubstituteSigns, TakesTheLeftmostSlotFromTheTopDigit) {
  struct Case {
    std::uint32_t signCode;
    const char* signs;
  };
  // Base 4 digits stand for + - * / in that order: 50 is 3, 0, 2, which gives "/+*".
  for (const Case& c : {Case{0, "+++"}, Case{1, "++-"}, Case{16, "-++"}, Case{63, "///"},
                        Case{50, "/+*"}, Case{28, "-/+"}}) {
    std::string text(ExpressionTemplate(6));
    SubstituteSigns(text.data(), static_cast<int>(text.size()) + 1, c.signCode, 3);
    std::string signs;
    // These are the places of the three '$' in the template of item 6.
    for (const std::size_t at : {4u, 11u, 17u}) signs += text[at];
    EXPECT_EQ(signs, c.signs) << c.signCode;
  }
}

}  // namespace
}  // namespace morvane
