// SPDX-License-Identifier: MIT
#pragma once

#include "views/arrangement.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// One line of --format json (JSON Lines), without its line end:
// {"expression":"(4!+3!)/(2+1)","value":10,"pairs":2,"factorials":2}
// "factorials" is the number of marks, "pairs" that of pairs of brackets.
void AppendJsonLine(std::string_view expression, std::int64_t value, int pairs, int marks,
                    std::string& out);
void AppendJsonLine(const Arrangement& arrangement, std::string& out);

}  // namespace morvane
