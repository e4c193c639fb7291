// SPDX-License-Identifier: MIT
#include "cli/essential_brackets.hpp"

namespace morvane {
namespace {

// The pair around the numbers first to last.
bool IsSuperfluous(const Arrangement& arrangement, int first, int last) {
  bool holdsSum = false;
  for (int gap = first; gap < last; ++gap) {
    const char sign = arrangement.signs[gap];
    holdsSum = holdsSum || sign == '+' || sign == '-';
  }
  // No sign: the pair stands at an end of the row.
  const char before = first > 0 ? arrangement.signs[first - 1] : '\0';
  const char after = last + 1 < arrangement.count ? arrangement.signs[last] : '\0';
  if (!holdsSum) return before != '/';
  return (before == '\0' || before == '+') && (after == '\0' || after == '+' || after == '-');
}

}  // namespace

bool HasSuperfluousPair(const Arrangement& arrangement) {
  int first = -1;
  for (int i = 0; i < arrangement.count; ++i) {
    if (arrangement.numbers[i].opens) first = i;
    if (arrangement.numbers[i].closes && IsSuperfluous(arrangement, first, i)) return true;
  }
  return false;
}

}  // namespace morvane
