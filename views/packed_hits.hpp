// SPDX-License-Identifier: MIT
#pragma once

#include "search/decided_hit.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace morvane {

// Decided hits as a page keeps them beside their lines, 8 bytes a hit
// instead of a DecidedHit's 24: millions of them are kept for the views made
// later. Each record holds the sign code, factorial mask and box, the
// placement as the set of numbers where its pairs open and close (pairs
// never nest or touch, so the set orders them), and the value as its
// distance from the year. The rare value too far from the year follows the
// records whole, in their order.
//
// A block: the count of hits (8 bytes), their records, then those values.
void PackHits(std::span<const DecidedHit> hits, std::int64_t year, std::vector<std::byte>& out);

// Throws PackedHitsRefused for bytes that are no such block.
void UnpackHits(std::span<const std::byte> block, std::int64_t year, std::vector<DecidedHit>& out);

class PackedHitsRefused : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace morvane
