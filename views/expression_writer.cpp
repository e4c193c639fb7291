// SPDX-License-Identifier: MIT
#include "views/expression_writer.hpp"

#include "views/decimal_number.hpp"

#include <cstring>

namespace morvane {

char* WriteExpression(const Arrangement& arrangement, char* out, std::uint8_t* markAt) {
  // Every character is written, and the end moves on past those that belong:
  // hit lines are many, and this has no branch to guess wrong.
  char* end = out;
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
    if (markAt) markAt[i] = static_cast<std::uint8_t>(end - out);
    *end = '!';
    end += number.marked ? 1 : 0;
    *end = ')';
    end += number.closes ? 1 : 0;
  }
  return end;
}

void AppendExpressionLine(std::string_view expression, std::int64_t value, std::string& out) {
  // Written whole, then appended once: hit lines are many.
  char buffer[kMostExpression + 3 + kMostDecimal];
  std::memcpy(buffer, expression.data(), expression.size());
  char* const end = WriteText(" = ", buffer + expression.size());
  out.append(buffer, WriteDecimal(value, end));
}

void AppendExpressionLine(const Arrangement& arrangement, std::string& out) {
  char expression[kMostExpression];
  const char* const end = WriteExpression(arrangement, expression);
  AppendExpressionLine({expression, static_cast<std::size_t>(end - expression)}, arrangement.value,
                       out);
}

}  // namespace morvane
