// SPDX-License-Identifier: MIT
#include "views/json_writer.hpp"

#include "views/decimal_number.hpp"
#include "views/expression_writer.hpp"

namespace morvane {

void AppendJsonLine(const Arrangement& arrangement, std::string& out) {
  // Written whole, then appended once: hit lines are many. An expression
  // holds digits, signs, brackets and "!" only: nothing to escape.
  char buffer[128 + kMostExpression + 3 * kMostDecimal];
  char* end = WriteText(R"({"expression":")", buffer);
  end = WriteExpression(arrangement, end);
  end = WriteText(R"(","value":)", end);
  end = WriteDecimal(arrangement.value, end);
  end = WriteText(R"(,"pairs":)", end);
  end = WriteDecimal(arrangement.kind.pairs, end);
  end = WriteText(R"(,"factorials":)", end);
  end = WriteDecimal(arrangement.Marks(), end);
  *end++ = '}';
  out.append(buffer, end);
}

}  // namespace morvane
