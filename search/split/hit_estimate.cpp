// SPDX-License-Identifier: MIT
#include "search/split/hit_estimate.hpp"

#include "search/compiled/compiled_pass.hpp"
#include "search/parallel/side_by_side.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

namespace morvane {

double EstimatedHitsPerSignCode(const RunSettings& run, std::uint32_t samples) {
  samples = std::clamp(samples, 1u, run.signCodeCount);
  PlacementChoice every;
  for (auto& section : every.sections) section.set();
  std::vector<std::uint64_t> hits(samples);
  SideBySide(std::uint32_t{0}, samples, [&](std::uint32_t s) {
    // Odd multiples of a constant near 2^32 / golden ratio, modulo the count,
    // a power of 4: codes that vary in every sign, not only the leading ones
    // (evenly spaced codes would all share their last signs).
    const std::uint32_t signCode = (s * 0x9E3779B9u + 0x7F4A7C15u) & (run.signCodeCount - 1);
    std::vector<CompiledHit> found;
    CompiledHits(run, signCode, every, found);
    hits[s] = found.size();
  });
  const std::uint64_t total = std::accumulate(hits.begin(), hits.end(), std::uint64_t{0});
  return static_cast<double>(total) / samples;
}

}  // namespace morvane
