// SPDX-License-Identifier: MIT
#include "search/run_inputs.hpp"

#include "tests/support/test_names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace morvane {
namespace {

// Checks how the typed target year and tolerance become numbers. Each case holds a text, the value
// it must give and the text to be written back, which is empty when the input can stay as typed.
// Both suites run their own reader over such cases and share the printing and naming helpers.
struct Correction {
  std::string text;
  std::int32_t value;
  std::optional<std::string> writtenBack;
};

// GoogleTest finds this by argument type. The quotes make blanks visible, as in " 10" and "2020 ".
void PrintTo(const Correction& c, std::ostream* os) { *os << '"' << c.text << '"'; }

std::string NameOf(const testing::TestParamInfo<Correction>& info) {
  return test_support::TestNameOf(info.param.text);
}

class TargetYear : public testing::TestWithParam<Correction> {};

TEST_P(TargetYear, IsCorrectedAndWrittenBack) {
  const CorrectedInput year = ReadTargetYear(GetParam().text);
  EXPECT_EQ(year.value, GetParam().value);
  // Comparing the optionals also catches a needless correction: "2020" must leave it empty, while
  // "2020 " gives the same value but must be written back.
  EXPECT_EQ(year.correctedText, GetParam().writtenBack);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TargetYear,
    testing::Values(Correction{"2020", 2020, std::nullopt}, Correction{"1999", 1999, std::nullopt},
                    Correction{"0", 0, std::nullopt}, Correction{" 10", 10, std::nullopt},
                    Correction{"2021", 2020, "2020"}, Correction{"-5", 5, "5"},
                    Correction{"-3000", 3000, "3000"},  // the cap comes before the sign
                    Correction{"-2147483647", 2147483647, "2147483647"},
                    Correction{"-2147483648", 2020, "2020"},  // no 32-bit absolute value
                    Correction{"abc", 2020, "2020"}, Correction{"", 2020, "2020"},
                    Correction{"2020 ", 2020, "2020"}, Correction{"0x10", 2020, "2020"},
                    Correction{"$10", 2020, "2020"}, Correction{"2147483648", 2020, "2020"}),
    NameOf);

class Tolerance : public testing::TestWithParam<Correction> {};

TEST_P(Tolerance, IsCorrectedAndWrittenBack) {
  const CorrectedInput tolerance = ReadTolerance(GetParam().text);
  EXPECT_EQ(tolerance.value, GetParam().value);
  EXPECT_EQ(tolerance.correctedText, GetParam().writtenBack);
}

// Unlike the year, a tolerance has no cap at 2020, so 5000 stays. Unreadable text falls back to 0,
// which is why "7 " gives 0 and not 7.
INSTANTIATE_TEST_SUITE_P(Texts, Tolerance,
                         testing::Values(Correction{"0", 0, std::nullopt},
                                         Correction{"5000", 5000, std::nullopt},
                                         Correction{"2147483647", 2147483647, std::nullopt},
                                         Correction{"-7", 7, "7"}, Correction{"x", 0, "0"},
                                         Correction{"", 0, "0"}, Correction{"7 ", 0, "0"},
                                         Correction{"-2147483648", 0, "0"}),
                         NameOf);

}  // namespace
}  // namespace morvane
