// SPDX-License-Identifier: MIT
#pragma once

#include "views/arrangement_reader.hpp"

#include <string>

namespace morvane {

// The arrangement as a calculator takes it: no blanks, "!" right after a
// marked number, as in 10+(9+8*7*6-5-4)*3*2+1. Appended to out. The
// numbers of a row have one or two digits.
void AppendExpression(const Arrangement& arrangement, std::string& out);

// The expression, " = " and the value: one line of --format expressions,
// without its line end.
void AppendExpressionLine(const Arrangement& arrangement, std::string& out);

}  // namespace morvane
