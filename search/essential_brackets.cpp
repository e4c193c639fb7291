// SPDX-License-Identifier: MIT
#include "search/essential_brackets.hpp"

#include <algorithm>

namespace morvane {
namespace {

bool IsSuperfluous(const NumberGroup& group, std::span<const char> signs) {
  // The signs between the group's numbers are signs[first] to signs[last - 1]: numbers 2 to 4 give
  // signs[2] and signs[3].
  const auto inside = signs.subspan(static_cast<std::size_t>(group.first),
                                    static_cast<std::size_t>(group.last - group.first));
  const bool holdsSum = std::any_of(inside.begin(), inside.end(),
                                    [](char sign) { return sign == '+' || sign == '-'; });
  // No sign: the pair stands at an end of the row.
  const char before = group.first > 0 ? signs[static_cast<std::size_t>(group.first - 1)] : '\0';
  const char after = static_cast<std::size_t>(group.last) < signs.size()
                         ? signs[static_cast<std::size_t>(group.last)]
                         : '\0';
  // After a / the pair matters: 8/(4*2) is 1, but 8/4*2 is 4.
  if (!holdsSum) return before != '/';
  // A - before would reach only the first term without the pair: 9-(3+2) is 4, 9-3+2 is 8.
  return (before == '\0' || before == '+') && (after == '\0' || after == '+' || after == '-');
}

}  // namespace

// Judges each pair alone; a placement without pairs gives false.
bool HasSuperfluousPair(const Placement& placement, std::span<const char> signs) {
  const auto groups = std::span(placement.groups).first(static_cast<std::size_t>(placement.count));
  return std::any_of(groups.begin(), groups.end(),
                     [&](const NumberGroup& group) { return IsSuperfluous(group, signs); });
}

}  // namespace morvane
