// SPDX-License-Identifier: MIT
#include "views/expression_writer.hpp"

#include "views/decimal_number.hpp"

namespace morvane {

void AppendExpression(const Arrangement& arrangement, std::string& out) {
  // Every character is written, and the end moves on past those that belong:
  // hit lines are many, and this has no branch to guess wrong.
  char buffer[kMostNumbers * 6];  // per number: sign, bracket, two digits, mark, bracket
  char* end = buffer;
  for (int i = 0; i < arrangement.count; ++i) {
    const ArrangedNumber& number = arrangement.numbers[i];
    *end = i > 0 ? arrangement.signs[i - 1] : ' ';
    end += i > 0 ? 1 : 0;
    *end = '(';
    end += number.opens ? 1 : 0;
    const bool twoDigits = number.value >= 10;
    *end = static_cast<char>('0' + number.value / 10);
    end += twoDigits ? 1 : 0;
    *end++ = static_cast<char>('0' + number.value % 10);
    *end = '!';
    end += number.marked ? 1 : 0;
    *end = ')';
    end += number.closes ? 1 : 0;
  }
  out.append(buffer, end);
}

void AppendExpressionLine(const Arrangement& arrangement, std::string& out) {
  AppendExpression(arrangement, out);
  out += " = ";
  AppendDecimal(arrangement.value, out);
}

}  // namespace morvane
