// SPDX-License-Identifier: MIT
#pragma once

#include "search/compiled/compiled_pass.hpp"
#include "search/parallel/once_side_by_side.hpp"
#include "search/pass_outcome.hpp"
#include "search/run_settings.hpp"
#include "search/split/additive_family.hpp"
#include "search/split/group_ends.hpp"
#include "search/split/group_product_family.hpp"
#include "search/split/hit_key.hpp"
#include "search/split/in_place_counts.hpp"
#include "search/split/middle_group_family.hpp"
#include "search/split/middle_product_family.hpp"
#include "search/split/row_shape.hpp"
#include "search/split/shared_parts_image.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace morvane {

// Settings of the split engine that tests vary; -1 leaves the choice to it.
struct SplitOptions {
  int fixedSigns = -1;  // leading signs that a range of sign codes fixes
  // Unless fixedSigns says, ranges enough for this many to keep threads
  // busy, where the row has them.
  std::uint32_t leastRanges = 1;
  int middleWidth = -1;  // gaps near the middle where the families cut
  // Windows of at most this many whole numbers go to the families that look
  // up a value for each of them; wider ones join by sorted values.
  std::int64_t mostProductTargets = -1;
  // Past this many hits, a range gives up: the compiled pass is to work it
  // out sign code by sign code, in the memory of its passes.
  std::size_t mostHitsPerRange = std::size_t{1} << 20;
};

// What one range of sign codes found: its hits as keys, sorted, their lines
// not yet written; or none, when it has more hits than it may hold; or, for
// a run that wants counts of a window that InPlaceCounts fits, every hit of
// the range counted in `counted`.
struct RangeOutcome {
  std::uint32_t range = 0;
  HitKeys hits;
  bool tooManyHits = false;
  bool countedWhole = false;
  // A range counted whole: its table, made into its last pass's counts
  // when its passes are wanted, so that a range waits with its table alone.
  std::optional<InPlaceCounts> counted;
  // How many of its hits each family found (Rest: the compiled pass); none
  // when it gave up.
  std::array<std::uint32_t, kFamilyCount> hitsByFamily{};
};

// Whether the split engine is the cheaper way for the run: with hits in a
// large share of the candidates, their lines cost the most, and the compiled
// pass gets to them with less ado; with more hits than a range may hold in
// a typical range, the ranges would give up. Judged from the compiled pass's
// hits on a few sign codes, on the caller's threads.
bool SplitEngineSuits(const RunSettings& run, const SplitOptions& options = {});

// Whether the run's window has few enough whole numbers for the product and
// group families to look each up: few hits, and the split engine nearly
// always suits.
bool SplitWindowIsNarrow(const RunSettings& run, const SplitOptions& options = {});

// The engine that finds a run's hits without visiting every candidate. It
// works on ranges of consecutive sign codes that share their leading signs:
// it collects each range's hits as keys and sorts them; their lines are
// written when the range's passes are wanted.
// Made once per run; ranges may then be worked on side by side.
class SplitEngine {
 public:
  // The parts that the ranges share are built by the first ranges that need
  // them, side by side with other ranges: made, the engine has built none.
  explicit SplitEngine(const RunSettings& run, const SplitOptions& options = {});
  // Builds every shared part now, side by side, rather than in the first
  // ranges.
  void BuildSharedParts() const;

  // The shared parts in pieces, so that engines of the same run that cannot
  // share threads build them side by side, each piece in another: the
  // placements left to the compiled pass with the group families, the
  // middle product family, then each additive cut in parts, the costliest.
  std::uint32_t SharedPieceCount() const;
  // One piece, built here for the image alone, into an image.
  void SaveSharedPiece(std::uint32_t piece, ImageWriter& image) const;
  // An engine of the same run and options as those that saved the pieces,
  // its shared parts read from an image of each, in piece order, rather
  // than built. Throws ImageRefused for images of another run, options,
  // piece or version, or one cut short.
  SplitEngine(const RunSettings& run, const SplitOptions& options, std::span<ImageReader> pieces);

  std::uint32_t RangeCount() const { return rangeCount_; }
  std::uint32_t SignCodesPerRange() const { return codesPerRange_; }
  RangeOutcome Range(std::uint32_t range) const;
  // The passes of `count` sign codes of a range from its first + `first` on
  // (fewer at its end), each with the outcome the compiled pass gives for it:
  // their lines are written here (or their hits counted, for a run that
  // wants counts), on the caller's threads. A range counted whole hands all
  // its counts with its last pass.
  std::vector<PassOutcome> Passes(const RangeOutcome& outcome, std::uint32_t first,
                                  std::uint32_t count) const;
  // The same into `passes`, whose lines' storage serves again.
  void Passes(const RangeOutcome& outcome, std::uint32_t first, std::uint32_t count,
              std::vector<PassOutcome>& passes) const;

 private:
  // What an image must be made for: the row, its window and sections, and
  // how the engine cuts it.
  std::array<std::int64_t, 10> Identity() const;

  // Each shared part, built first if no range has built it yet.
  const AdditiveFamily& Additive() const;
  const MiddleProductFamily& MiddleProduct() const;
  const GroupEnds& Ends() const;
  const MiddleGroupFamily& MiddleGroup() const;
  const GroupProductFamily& GroupProduct() const;
  // The families of a range in parts that need one costly shared part
  // each, or none.
  enum class Part { Additive, MiddleProduct, Others };
  void Collect(std::uint32_t range, Part part, HitCollector& hits,
               std::array<std::uint32_t, kFamilyCount>& byFamily) const;
  // The range's outcome with its keys, sorted and checked.
  static RangeOutcome Sorted(RangeOutcome outcome, HitKeys& keys);
  // Which placements no family takes, for each set of gaps that hold + or -,
  // chosen first if no range has chosen them yet.
  const std::vector<PlacementChoice>& Rest() const;
  void ChooseRest() const;
  // The hits of the placements that no family takes, by the compiled pass.
  void CollectRest(std::uint32_t signCode, std::vector<CompiledHit>& found,
                   HitCollector& hits) const;

  const RunSettings& run_;
  RowShape row_;
  const HitKeyLayout& layout_;
  int gaps_ = 0;
  int fixedSigns_ = 0;
  bool wide_ = false;  // the product and group families join by sorted values
  // Built once each, when first needed.
  mutable std::optional<AdditiveFamily> additive_;
  mutable std::optional<MiddleProductFamily> middleProduct_;
  mutable std::optional<GroupEnds> groupEnds_;
  mutable std::optional<MiddleGroupFamily> middleGroup_;
  mutable std::optional<GroupProductFamily> groupProduct_;
  mutable OnceSideBySide additiveBuilt_;
  mutable OnceSideBySide middleProductBuilt_;
  mutable OnceSideBySide groupEndsBuilt_;
  mutable OnceSideBySide middleGroupBuilt_;
  mutable OnceSideBySide groupProductBuilt_;
  mutable OnceSideBySide restChosen_;
  std::size_t mostHitsPerRange_;
  bool countsInPlace_ = false;  // every range counted whole
  std::uint32_t rangeCount_ = 1;
  std::uint32_t codesPerRange_ = 1;
  PassOutcome counts_;  // the counters of every pass; no hits
  // The placements left to the compiled pass, by the gaps that hold + or -
  // (bit g for the gap after number g).
  mutable std::vector<PlacementChoice> rest_;
  mutable std::vector<char> anyRest_;  // not bits: filled side by side
};

}  // namespace morvane
