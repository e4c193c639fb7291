// SPDX-License-Identifier: MIT
#pragma once

#include "search/compiled_pass.hpp"
#include "search/pass_outcome.hpp"
#include "search/run_settings.hpp"
#include "search/split/additive_family.hpp"
#include "search/split/group_ends.hpp"
#include "search/split/group_product_family.hpp"
#include "search/split/hit_key.hpp"
#include "search/split/middle_group_family.hpp"
#include "search/split/middle_product_family.hpp"
#include "search/split/row_shape.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace morvane {

// Settings of the split engine that tests vary; -1 leaves the choice to it.
struct SplitOptions {
  int fixedSigns = -1;   // leading signs that a range of sign codes fixes
  int middleWidth = -1;  // gaps near the middle where the families cut
  // Past this many hits, a range is worked out by the compiled pass.
  std::size_t mostHitsPerRange = std::size_t{1} << 20;
};

// What one range of sign codes found: the passes of its sign codes, in order,
// each with the outcome the compiled pass gives for it.
struct RangeOutcome {
  std::vector<PassOutcome> passes;
};

// The engine that finds a run's hits without visiting every candidate. It
// works on ranges of consecutive sign codes that share their leading signs:
// it collects each range's hits as keys, sorts them and writes their lines.
// Made once per run; ranges may then be worked on side by side.
class SplitEngine {
 public:
  explicit SplitEngine(const RunSettings& run, const SplitOptions& options = {});

  std::uint32_t RangeCount() const { return rangeCount_; }
  std::uint32_t SignCodesPerRange() const { return codesPerRange_; }
  RangeOutcome Range(std::uint32_t range) const;

  // Whether the run's hits are few enough for that many ranges to hold them
  // at once, judged from a few ranges across the run, which are kept; if
  // not, the compiled pass, sign code by sign code, keeps the memory small.
  // Call it before the ranges are worked on side by side.
  bool SuitsRanges(unsigned rangesInFlight);

 private:
  bool ToCompiledPass(const Shape& shape) const;
  void Collect(std::uint32_t range, HitCollector& hits) const;
  // The hits of the placements that no family takes, by the compiled pass.
  void CollectRest(std::uint32_t signCode, std::vector<CompiledHit>& found,
                   HitCollector& hits) const;
  // The range's outcome, unless it has more than mostHits hits.
  std::optional<RangeOutcome> Work(std::uint32_t range, std::size_t mostHits) const;

  const RunSettings& run_;
  RowShape row_;
  const HitKeyLayout& layout_;
  int gaps_ = 0;
  int fixedSigns_ = 0;
  AdditiveFamily additive_;
  MiddleProductFamily middleProduct_;
  GroupEnds groupEnds_;
  MiddleGroupFamily middleGroup_;
  GroupProductFamily groupProduct_;
  // Else the compiled pass takes the middle products and groups.
  bool productsByValue_ = false;
  std::size_t mostHitsPerRange_;
  std::uint32_t rangeCount_ = 1;
  std::uint32_t codesPerRange_ = 1;
  PassOutcome counts_;  // the counters of every pass; no hits
  // The placements left to the compiled pass, by the gaps that hold + or -
  // (bit g for the gap after number g).
  std::vector<PlacementChoice> rest_;
  std::vector<bool> anyRest_;
  std::map<std::uint32_t, RangeOutcome> worked_;  // ranges worked out ahead
};

}  // namespace morvane
