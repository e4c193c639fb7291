// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_counts.hpp"
#include "search/placement_order.hpp"

#include <array>
#include <cstdint>
#include <type_traits>

namespace morvane {

// A hit as the engine decided it: its candidate (sign code, bracket
// placement, factorial mask), the kind of its line and its exact value. A
// view writes the hit its own way from these, with no line to read back.
// Small: a run may hand on hundreds of millions.
struct DecidedHit {
  std::int64_t value = 0;
  std::uint32_t signCode = 0;
  std::uint32_t mask = 0;  // bit (markable - 1 - k) marks number k, as StructureOf has it
  std::uint8_t kind = 0;   // CountedKindOf(pairs, factorial box)
  std::array<std::uint8_t, 3> first{};  // numbers of each pair, from the left
  std::array<std::uint8_t, 3> last{};

  // placement: null for none.
  static DecidedHit Of(std::uint32_t signCode, const Placement* placement, bool factorialBox,
                       std::uint32_t mask, std::int64_t value) {
    DecidedHit hit{value, signCode, mask};
    const int pairs = placement ? placement->count : 0;
    hit.kind = static_cast<std::uint8_t>(CountedKindOf(pairs, factorialBox));
    for (int i = 0; i < pairs; ++i) {
      hit.first[i] = static_cast<std::uint8_t>(placement->groups[i].first);
      hit.last[i] = static_cast<std::uint8_t>(placement->groups[i].last);
    }
    return hit;
  }

  int pairs() const { return kind / 2; }
  bool factorialBox() const { return kind % 2 != 0; }
  Placement placement() const {
    Placement placement;
    placement.count = pairs();
    for (int i = 0; i < placement.count; ++i) placement.groups[i] = {first[i], last[i]};
    return placement;
  }

  friend bool operator==(const DecidedHit&, const DecidedHit&) = default;
};
// Handed on as bytes, to the page's workers too.
static_assert(sizeof(DecidedHit) == 24 && std::is_trivially_copyable_v<DecidedHit>);

}  // namespace morvane
