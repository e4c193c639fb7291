// SPDX-License-Identifier: MIT
#include "views/json_writer.hpp"

#include "views/decimal_number.hpp"
#include "views/expression_writer.hpp"

#include <cstring>

namespace morvane {

void AppendJsonLine(std::string_view expression, std::int64_t value, int pairs, int marks,
                    std::string& out) {
  // Written whole, then appended once: hit lines are many. An expression
  // holds digits, signs, brackets and "!" only: nothing to escape.
  char buffer[64 + kMostExpression + 3 * kMostDecimal];
  char* end = WriteText(R"({"expression":")", buffer);
  std::memcpy(end, expression.data(), expression.size());
  end = WriteText(R"(","value":)", end + expression.size());
  end = WriteDecimal(value, end);
  end = WriteText(R"(,"pairs":)", end);
  end = WriteDecimal(pairs, end);
  end = WriteText(R"(,"factorials":)", end);
  end = WriteDecimal(marks, end);
  *end++ = '}';
  out.append(buffer, end);
}

void AppendJsonLine(const Arrangement& arrangement, std::string& out) {
  char expression[kMostExpression];
  const char* const end = WriteExpression(arrangement, expression);
  AppendJsonLine({expression, static_cast<std::size_t>(end - expression)}, arrangement.value,
                 arrangement.kind.pairs, arrangement.Marks(), out);
}

}  // namespace morvane
