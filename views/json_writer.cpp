// SPDX-License-Identifier: MIT
#include "views/json_writer.hpp"

#include "views/decimal_number.hpp"
#include "views/expression_writer.hpp"

namespace morvane {

void AppendJsonLine(const Arrangement& arrangement, std::string& out) {
  // An expression holds digits, signs, brackets and "!" only: nothing to escape.
  out += R"({"expression":")";
  AppendExpression(arrangement, out);
  out += R"(","value":)";
  AppendDecimal(arrangement.value, out);
  out += R"(,"pairs":)";
  AppendDecimal(arrangement.kind.pairs, out);
  out += R"(,"factorials":)";
  AppendDecimal(arrangement.Marks(), out);
  out += '}';
}

}  // namespace morvane
