// SPDX-License-Identifier: MIT
#include "views/expression_writer.hpp"

#include "views/decimal_number.hpp"

namespace morvane {

char* WriteExpression(const Arrangement& arrangement, char* end) {
  // Every character is written, and the end moves on past those that belong:
  // hit lines are many, and this has no branch to guess wrong. Per number:
  // sign, bracket, two digits, mark, bracket.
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
  return end;
}

void AppendExpression(const Arrangement& arrangement, std::string& out) {
  char buffer[kMostExpression];
  out.append(buffer, WriteExpression(arrangement, buffer));
}

void AppendExpressionLine(const Arrangement& arrangement, std::string& out) {
  // Written whole, then appended once: hit lines are many.
  char buffer[kMostExpression + 3 + kMostDecimal];
  char* end = WriteExpression(arrangement, buffer);
  end = WriteText(" = ", end);
  out.append(buffer, WriteDecimal(arrangement.value, end));
}

}  // namespace morvane
