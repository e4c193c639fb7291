// SPDX-License-Identifier: MIT
// The calculator expression and the JSON object of a hit, from its line.

#include "search/expression_templates.hpp"
#include "tests/support/arrangement_reader.hpp"
#include "views/expression_writer.hpp"
#include "views/json_writer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace morvane {
namespace {

// A hit line and what each writer must make of it. Neither expected text ends in a newline: the
// writers add none. The JSON field factorials counts the marks in the expression, not the mark in
// the line's prefix, so FactorialBoxNoMark, whose line starts with !&1(), has 0.
struct WriterCase {
  const char* name;
  int row;  // its first number
  std::string line;
  std::string expression;  // --format expressions
  std::string json;        // --format json
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class HitWritersTest : public testing::TestWithParam<WriterCase> {};

// Both writers work from the same arrangement read from the line, so a failure in only one of them
// points to that writer and not to the reader.
TEST_P(HitWritersTest, WriteTheHitAsACalculatorTakesIt) {
  const WriterCase& c = GetParam();
  const std::optional<Arrangement> arrangement =
      ArrangementReader(RowItemStartingAt(c.row)).Read(c.line);
  ASSERT_TRUE(arrangement.has_value()) << c.line;
  // Text already in the string must survive, as the writers append to what they are given.
  std::string expression = "kept ";
  AppendExpressionLine(*arrangement, expression);
  EXPECT_EQ(expression, "kept " + c.expression);
  std::string json = "kept ";
  AppendJsonLine(*arrangement, json);
  EXPECT_EQ(json, "kept " + c.json);
}

// A line with the factorial prefix holds the row twice, first with its marks and then with the
// factorials worked out. The expression comes from the first: (4!+3!)/(2+1), not (24+6)/(2+1). The
// raw strings need the delimiter j because an expression that ends in a bracket puts )" inside the
// JSON, which would end a plain raw string.
INSTANTIATE_TEST_SUITE_P(
    Lines, HitWritersTest,
    testing::Values(
        WriterCase{"Plain", 4, " :  4  *  3   -  2  / 1  = 10", "4*3-2/1 = 10",
                   R"j({"expression":"4*3-2/1","value":10,"pairs":0,"factorials":0})j"},
        WriterCase{
            "OnePairRowTen", 10,
            "  1() :  10  + (9   +  8   *  7   *  6   -  5   -  4 ) *  3   *  2  + 1  = 2027",
            "10+(9+8*7*6-5-4)*3*2+1 = 2027",
            R"j({"expression":"10+(9+8*7*6-5-4)*3*2+1","value":2027,"pairs":1,"factorials":0})j"},
        WriterCase{"FactorialBoxNoMark", 4,
                   " !&1() : (4  +  3   +  2  + 1) = (4  +  3   +  2  + 1) = 10", "(4+3+2+1) = 10",
                   R"j({"expression":"(4+3+2+1)","value":10,"pairs":1,"factorials":0})j"},
        WriterCase{"TwoPairsTwoMarks", 4,
                   " !&2() : (4! +  3!) / (2  + 1) = (24 +  6) / (2  + 1) = 10",
                   "(4!+3!)/(2+1) = 10",
                   R"j({"expression":"(4!+3!)/(2+1)","value":10,"pairs":2,"factorials":2})j"},
        WriterCase{
            "ThreePairsFiveMarks", 10,
            " !&3() : (10! +  9   +  8   -  7!  *  6!) *  5!  - (4   +  3!) - (2  + 1) = "
            "(3628800 +  9   +  8   -  5040  *  720) *  120  - (4   +  6) - (2  + 1) = 2027",
            "(10!+9+8-7!*6!)*5!-(4+3!)-(2+1) = 2027",
            R"j({"expression":"(10!+9+8-7!*6!)*5!-(4+3!)-(2+1)","value":2027,"pairs":3,"factorials":5})j"},
        // The value is written as the line has it, never worked out.
        WriterCase{
            "LowestValue", 4, " 2() : (4  -  3 ) - (2  + 1) = -9223372036854775808",
            "(4-3)-(2+1) = -9223372036854775808",
            R"j({"expression":"(4-3)-(2+1)","value":-9223372036854775808,"pairs":2,"factorials":0})j"}),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane
