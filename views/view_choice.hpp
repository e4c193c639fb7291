// SPDX-License-Identifier: MIT
#pragma once

namespace morvane {

// How the hits are shown: the result list's lines, or one calculator
// expression or one JSON object per hit.
enum class OutputFormat { Lines, Expressions, Json };

// Which view of the hits is shown.
struct ViewChoice {
  OutputFormat format = OutputFormat::Lines;
  bool essentialBrackets = false;
  bool tally = false;
};

}  // namespace morvane
