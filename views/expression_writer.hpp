// SPDX-License-Identifier: MIT
#pragma once

#include "views/arrangement.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// The longest expression: per number a sign, a bracket, two digits, a mark
// and a bracket.
inline constexpr std::size_t kMostExpression = kMostNumbers * 6;

// The arrangement as a calculator takes it: no blanks, "!" right after a
// marked number, as in 10+(9+8*7*6-5-4)*3*2+1, written at `out`; returns its
// end. The numbers of a row have one or two digits. With markAt, markAt[n]
// is where number n's mark stands or would stand, from `out`.
char* WriteExpression(const Arrangement& arrangement, char* out, std::uint8_t* markAt = nullptr);

// The expression, " = " and the value: one line of --format expressions,
// without its line end.
void AppendExpressionLine(std::string_view expression, std::int64_t value, std::string& out);
void AppendExpressionLine(const Arrangement& arrangement, std::string& out);

}  // namespace morvane
