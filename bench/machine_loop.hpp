// SPDX-License-Identifier: MIT
#pragma once

// The machine's own loop: arithmetic that touches no memory, in many small
// pieces that free threads take, so that only the cores themselves (and
// what else runs on them) keep it from every core's share.

#include <cstdint>
#include <vector>

namespace morvane::bench {

// Pieces of the loop: about 1 s in all on one thread here.
inline constexpr std::uint32_t kMachinePieces = 1000;

// One piece: a chain of dependent steps, no memory, no vector units.
inline std::uint64_t MachinePiece(std::uint32_t piece) {
  constexpr std::uint64_t kSteps = 1000000;
  std::uint64_t x = piece + 1;
  for (std::uint64_t k = 0; k < kSteps; ++k) x = x * 6364136223846793005ull + k;
  return x;
}

// What the pieces summed, whatever thread did each.
inline std::uint64_t MachineSum(const std::vector<std::uint64_t>& sums) {
  std::uint64_t sum = 0;
  for (const std::uint64_t s : sums) sum ^= s;
  return sum;
}

}  // namespace morvane::bench
