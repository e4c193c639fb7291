// SPDX-License-Identifier: MIT
#include "platform/text_conversions.hpp"

#include "tests/support/test_names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

// Checks the conversions between text and whole numbers. Two parameterized suites feed StrToInt
// texts it must read and texts it must reject with EConvertError, and a plain test covers
// IntToStr. TestNameOf names each case after its input, so inputs within a suite must give
// different names.
struct Readable {
  const char* text;
  std::int32_t value;
};

class StrToIntReads : public testing::TestWithParam<Readable> {};

TEST_P(StrToIntReads, TheDecimalValue) { EXPECT_EQ(StrToInt(GetParam().text), GetParam().value); }

// Both ends of the 32-bit range are covered. The lowest is written as a subtraction because
// 2147483648 does not fit an int literal.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntReads,
                         testing::Values(Readable{"2020", 2020}, Readable{"-5", -5},
                                         Readable{"+7", 7}, Readable{"   42", 42},
                                         Readable{"  -3000", -3000}, Readable{"007", 7},
                                         Readable{"-0", 0}, Readable{"2147483647", 2147483647},
                                         Readable{"-2147483648", -2147483647 - 1},
                                         Readable{"00000000000000000000012", 12}),
                         [](const testing::TestParamInfo<Readable>& info) {
                           return test_support::TestNameOf(info.param.text);
                         });

// The parameter is a std::string, not a char pointer, so an embedded NUL reaches StrToInt.
class StrToIntRejects : public testing::TestWithParam<std::string> {};

TEST_P(StrToIntRejects, WithEConvertError) { EXPECT_THROW(StrToInt(GetParam()), EConvertError); }

// The literal with the NUL is split because "\02" would be read as one octal escape; the length 3
// keeps the bytes after the NUL.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntRejects,
                         testing::Values("", "   ", "2020 ", "abc", "20a0", "+", "-", "+-5", "--5",
                                         " - 5", "0x10", "$10", "x10", "1e3", "2147483648",
                                         "-2147483649", "99999999999999999999", "\t5", "5\n",
                                         "１２",
                                         std::string("1\0"
                                                     "2",
                                                     3),
                                         std::string(10000, '9')),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return test_support::TestNameOf(info.param);
                         });

TEST(IntToStr, WritesPlainSignedDecimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-2020), "-2020");
  // A value past 32 bits shows that the argument is not narrowed.
  EXPECT_EQ(IntToStr(31138512896LL), "31138512896");
}

}  // namespace
}  // namespace morvane
