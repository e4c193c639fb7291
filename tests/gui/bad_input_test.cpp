// SPDX-License-Identifier: MIT
// Bad text in the year and tolerance edits, through the real window: the
// run corrects the edit as the reading rules say and runs for the corrected
// value; the other edit, the boxes, the row and the lines already in the
// list stay as they were.

#include "gui_support.hpp"
#include "search/expression_templates.hpp"
#include "search/search_run.hpp"
#include "ui/main_form.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace morvane {
namespace {

using gui_test::MemoLines;
using gui_test::ProcessEventsUntil;
using gui_test::WindowInputs;

// Puts each text into one edit of a real form, clicks the start button and waits until the window
// is idle, then compares the list with the lines of a second run that RecordRun makes from the
// same inputs. One test body serves both edits: the case says which edit gets the text, what it
// must show afterwards and which value the run must use, while the other edit holds a good value.
enum class Edit { kYear, kTolerance };

struct BadInputCase {
  const char* name;
  Edit edit;
  std::string text;
  std::string shown;  // the edit's text after the start
  // Differs from shown where a long text is readable: the edit keeps its 9998 leading spaces or
  // zeros, and the run uses 12.
  std::string value;  // the value the run uses
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

// Three texts of 10000 characters: one far too large a number, and two that still read as 12
// because leading spaces and zeros are accepted.
const std::string kTenThousandNines(10000, '9');
const std::string kSpacesThenTwelve = std::string(9998, ' ') + "12";
const std::string kZerosThenTwelve = std::string(9998, '0') + "12";

class BadInputTest : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInputTest, EditIsCorrectedAndNothingElseChanges) {
  const BadInputCase& c = GetParam();
  const bool year = c.edit == Edit::kYear;
  // The shortest row, with the first and the last box set, so that a box that changes either way
  // would show.
  WindowInputs inputs{6, year ? c.text : "10", year ? "2" : c.text, {true, false, false, true}};
  // Put into the list before the start, to show that a run adds its lines after the old ones.
  const std::vector<std::string> earlier = {"an earlier line", "another one"};

  // Gets the same uncorrected text as the form, so both runs have to correct it alike.
  const auto engine = gui_test::RecordRun(inputs);
  std::vector<std::string> expected = earlier;
  expected.insert(expected.end(), engine->Lines().begin(), engine->Lines().end());

  TMainForm form;
  form.show();
  gui_test::EnterInputs(form, inputs);
  for (const std::string& line : earlier) form.Memo->AppendLine(line);
  form.StartButton->click();
  // The click returns before the run is over. The checks below read the finished state, so the
  // test ends here if the window does not become idle in time.
  ASSERT_TRUE(ProcessEventsUntil([&] { return gui_test::WindowIsIdle(form); }));

  TEdit* corrected = year ? form.Year_Ed : form.Razb_Ed;
  TEdit* other = year ? form.Razb_Ed : form.Year_Ed;
  EXPECT_EQ(corrected->Text(), c.shown);
  EXPECT_EQ(other->Text(), year ? inputs.tolerance : inputs.year);
  EXPECT_EQ(form.CB_Primer->ItemIndex(), inputs.rowItem);
  EXPECT_TRUE(form.One_Hook_Ch->Checked());
  EXPECT_FALSE(form.Two_Hooks_Ch->Checked());
  EXPECT_FALSE(form.Three_Hooks_Ch->Checked());
  EXPECT_TRUE(form.Use_Factorial_CB->Checked());
  EXPECT_TRUE(gui_test::WindowIsIdle(form));

  const std::vector<std::string> lines = MemoLines(form);
  // Guards the access to the header line just below.
  ASSERT_GT(lines.size(), earlier.size());
  // The header must name the corrected year, not the typed text: for "-12" it says 12.
  const std::string header = std::string(morvane::RowLabel(inputs.rowItem)) + " = " +
                             (year ? c.value : inputs.year) + " Поехали! ";
  EXPECT_EQ(lines[earlier.size()], header);
  // Covers the old lines, the header, the hits and the closing line, in their order.
  EXPECT_EQ(lines, expected);

  // Every hit lies in the window of the corrected values (bracket rows: up
  // to the tolerance below the year).
  const long long target = std::stoll(year ? c.value : inputs.year);
  const long long tolerance = std::stoll(year ? inputs.tolerance : c.value);
  // The loop below leaves out the last line, which is right only if that line is the closing one.
  ASSERT_EQ(lines.back(), morvane::kClosingLine);
  // Starts after the old lines and the header.
  for (std::size_t i = earlier.size() + 1; i + 1 < lines.size(); ++i) {
    // The value follows the last " = " of the line; the 3 skips those three characters.
    const long long value = std::stoll(lines[i].substr(lines[i].rfind(" = ") + 3));
    // For the year "-12" the target is 12 and the tolerance 2, so a hit must have the value 10, 11
    // or 12.
    EXPECT_TRUE(value >= target - tolerance && value <= target) << lines[i];
  }
  form.close();
}

// An unreadable year becomes 2020 and a negative one loses its sign. Both ends of the 32-bit range
// also give 2020 when typed, yet -2147483647 turns into 2147483647 and is kept.
INSTANTIATE_TEST_SUITE_P(
    Year, BadInputTest,
    ::testing::Values(
        BadInputCase{"empty", Edit::kYear, "", "2020", "2020"},
        BadInputCase{"spaces_only", Edit::kYear, "   ", "2020", "2020"},
        BadInputCase{"trailing_space", Edit::kYear, "12 ", "2020", "2020"},
        BadInputCase{"letters", Edit::kYear, "abc", "2020", "2020"},
        BadInputCase{"digits_then_letter", Edit::kYear, "12a", "2020", "2020"},
        BadInputCase{"plus_alone", Edit::kYear, "+", "2020", "2020"},
        BadInputCase{"minus_alone", Edit::kYear, "-", "2020", "2020"},
        BadInputCase{"hexadecimal", Edit::kYear, "0x10", "2020", "2020"},
        BadInputCase{"dollar_hexadecimal", Edit::kYear, "$10", "2020", "2020"},
        BadInputCase{"two_to_the_31", Edit::kYear, "2147483648", "2020", "2020"},
        BadInputCase{"far_beyond_32_bits", Edit::kYear, "99999999999999999999", "2020", "2020"},
        BadInputCase{"largest_32_bit", Edit::kYear, "2147483647", "2020", "2020"},
        BadInputCase{"smallest_32_bit", Edit::kYear, "-2147483648", "2020", "2020"},
        BadInputCase{"one_above_smallest", Edit::kYear, "-2147483647", "2147483647", "2147483647"},
        BadInputCase{"negative", Edit::kYear, "-12", "12", "12"},
        BadInputCase{"arabic_indic_digits", Edit::kYear, "١٢", "2020", "2020"},
        BadInputCase{"fullwidth_digits", Edit::kYear, "１２", "2020", "2020"},
        BadInputCase{"ten_thousand_nines", Edit::kYear, kTenThousandNines, "2020", "2020"},
        BadInputCase{"ten_thousand_characters_readable", Edit::kYear, kSpacesThenTwelve,
                     kSpacesThenTwelve, "12"},
        BadInputCase{"ten_thousand_digits_readable", Edit::kYear, kZerosThenTwelve,
                     kZerosThenTwelve, "12"}),
    [](const auto& info) { return info.param.name; });

// The same rules with 0 as the fallback: "-7" gives 7, while a trailing space, a hexadecimal text
// or a full-width digit gives 0.
INSTANTIATE_TEST_SUITE_P(
    Tolerance, BadInputTest,
    ::testing::Values(BadInputCase{"empty", Edit::kTolerance, "", "0", "0"},
                      BadInputCase{"spaces_only", Edit::kTolerance, "   ", "0", "0"},
                      BadInputCase{"trailing_space", Edit::kTolerance, "3 ", "0", "0"},
                      BadInputCase{"letters", Edit::kTolerance, "abc", "0", "0"},
                      BadInputCase{"plus_alone", Edit::kTolerance, "+", "0", "0"},
                      BadInputCase{"minus_alone", Edit::kTolerance, "-", "0", "0"},
                      BadInputCase{"hexadecimal", Edit::kTolerance, "0x10", "0", "0"},
                      BadInputCase{"dollar_hexadecimal", Edit::kTolerance, "$10", "0", "0"},
                      BadInputCase{"two_to_the_31", Edit::kTolerance, "2147483648", "0", "0"},
                      BadInputCase{"smallest_32_bit", Edit::kTolerance, "-2147483648", "0", "0"},
                      BadInputCase{"one_above_smallest", Edit::kTolerance, "-2147483647",
                                   "2147483647", "2147483647"},
                      BadInputCase{"negative", Edit::kTolerance, "-7", "7", "7"},
                      BadInputCase{"fullwidth_digit", Edit::kTolerance, "７", "0", "0"},
                      BadInputCase{"ten_thousand_nines", Edit::kTolerance, kTenThousandNines, "0",
                                   "0"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace morvane
