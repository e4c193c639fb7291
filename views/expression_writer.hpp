// SPDX-License-Identifier: MIT
#pragma once

#include "views/arrangement.hpp"

#include <cstddef>
#include <string>

namespace morvane {

// The arrangement as a calculator takes it: no blanks, "!" right after a
// marked number, as in 10+(9+8*7*6-5-4)*3*2+1. Appended to out. The
// numbers of a row have one or two digits.
void AppendExpression(const Arrangement& arrangement, std::string& out);

// The longest expression, and the same written at `out`: returns its end.
inline constexpr std::size_t kMostExpression = kMostNumbers * 6;
char* WriteExpression(const Arrangement& arrangement, char* out);

// The expression, " = " and the value: one line of --format expressions,
// without its line end.
void AppendExpressionLine(const Arrangement& arrangement, std::string& out);

}  // namespace morvane
