// SPDX-License-Identifier: MIT
#include "search/split/split_engine.hpp"

#include "search/placement_order.hpp"
#include "search/split/hit_lines.hpp"

#include <algorithm>
#include <stdexcept>

namespace morvane {
namespace {

// Ranges of 4^6 sign codes at most: big enough for the families to share
// their parts across sign codes, small enough to keep every core busy.
constexpr int kFreeSignsPerRange = 6;

// Gaps near the middle where the families cut arrangements.
constexpr int kMiddleWidth = 4;

// Looking up the factor that completes a product costs a look-up for each
// whole number of the window: past this many, the compiled pass is cheaper.
constexpr std::int64_t kMostProductTargets = 16;

// The leading signs a range fixes; never past the lowest middle gap, where
// the parts that the ranges share begin.
int FixedSigns(const SplitOptions& options, const RowShape& row) {
  int fixedSigns = options.fixedSigns >= 0 ? std::min(options.fixedSigns, row.gaps())
                                           : std::max(0, row.gaps() - kFreeSignsPerRange);
  for (int r = 0; r < row.middleWidth(); ++r) fixedSigns = std::min(fixedSigns, row.MiddleGap(r));
  return fixedSigns;
}

// The gaps whose sign is + or - under a sign code: bit g for gap g.
std::uint32_t PlusMinusGaps(std::uint32_t signCode, int gaps) {
  std::uint32_t plusMinus = 0;
  for (int g = 0; g < gaps; ++g) {
    const std::uint32_t digit = signCode >> (2 * (gaps - 1 - g)) & 3;
    if (digit < 2) plusMinus |= 1u << g;
  }
  return plusMinus;
}

}  // namespace

SplitEngine::SplitEngine(const RunSettings& run, const SplitOptions& options)
    : run_(run),
      row_(run, options.middleWidth >= 0 ? options.middleWidth : kMiddleWidth),
      layout_(row_.layout()),
      gaps_(run.signSlotCount),
      fixedSigns_(FixedSigns(options, row_)),
      additive_(row_, fixedSigns_),
      middleProduct_(row_, fixedSigns_),
      middleGroup_(row_, fixedSigns_) {
  const ValueRange& window = row_.window();
  productsByValue_ = !window.empty() && static_cast<std::uint64_t>(window.high) -
                                                static_cast<std::uint64_t>(window.low) <
                                            static_cast<std::uint64_t>(kMostProductTargets);
  rangeCount_ = std::uint32_t{1} << (2 * fixedSigns_);
  codesPerRange_ = run.signCodeCount / rangeCount_;

  // Every pass counts what the compiled pass counts.
  const int numbers = layout_.numbers();
  const bool sections[] = {run.plainPass || run.factorialOnlyPass, run.options.onePair,
                           run.options.twoPairs, run.options.threePairs};
  for (int pairs = 0; pairs <= 3; ++pairs) {
    if (!sections[pairs]) continue;
    const std::size_t placements = pairs == 0 ? 1 : PlacementsOf(numbers, pairs).size();
    counts_.placements += static_cast<std::uint32_t>(placements);
    counts_.candidates += placements * run.factorialMaskCount;
  }

  rest_.resize(std::size_t{1} << gaps_);
  anyRest_.resize(rest_.size());
  for (std::uint32_t plusMinus = 0; plusMinus < rest_.size(); ++plusMinus) {
    PlacementChoice& rest = rest_[plusMinus];
    for (int pairs = 0; pairs <= 3; ++pairs) {
      if (!sections[pairs]) continue;
      if (pairs == 0) {
        rest.sections[0].set(0, ToCompiledPass(row_.ShapeOf(plusMinus, Placement{})));
        continue;
      }
      const std::vector<Placement>& placements = PlacementsOf(numbers, pairs);
      for (std::size_t i = 0; i < placements.size(); ++i) {
        rest.sections[pairs].set(i, ToCompiledPass(row_.ShapeOf(plusMinus, placements[i])));
      }
    }
    anyRest_[plusMinus] = std::any_of(rest.sections.begin(), rest.sections.end(),
                                      [](const auto& section) { return section.any(); });
  }
}

bool SplitEngine::ToCompiledPass(const Shape& shape) const {
  return shape.family == Family::Rest || (shape.family != Family::Additive && !productsByValue_);
}

void SplitEngine::CollectRest(std::uint32_t signCode, std::vector<CompiledHit>& found,
                              std::vector<HitKey>& hits) const {
  const std::uint32_t plusMinus = PlusMinusGaps(signCode, gaps_);
  if (!anyRest_[plusMinus]) return;
  found.clear();
  CompiledHits(run_, signCode, rest_[plusMinus], found);
  const int numbers = layout_.numbers();
  for (const CompiledHit& hit : found) {
    const Placement placement =
        hit.pairs == 0 ? Placement{} : PlacementsOf(numbers, hit.pairs)[hit.placement];
    hits.push_back({layout_.Order(signCode, placement, hit.mask), hit.value});
  }
}

RangeOutcome SplitEngine::Range(std::uint32_t range) const {
  if (range >= rangeCount_) throw std::out_of_range("no such range of sign codes");
  const std::uint32_t first = range * codesPerRange_;
  std::vector<HitKey> hits;
  additive_.Collect(range, hits);
  if (productsByValue_) {
    middleProduct_.Collect(range, hits);
    middleGroup_.Collect(range, hits);
  }
  std::vector<CompiledHit> found;
  for (std::uint32_t signCode = first; signCode < first + codesPerRange_; ++signCode) {
    CollectRest(signCode, found, hits);
  }
  std::sort(hits.begin(), hits.end());
  // Each arrangement belongs to one family alone.
  const auto twice =
      std::adjacent_find(hits.begin(), hits.end(),
                         [](const HitKey& a, const HitKey& b) { return a.order == b.order; });
  if (twice != hits.end()) throw std::logic_error("split engine: a hit found twice");

  RangeOutcome outcome;
  outcome.passes.assign(codesPerRange_, counts_);
  WriteHitLines(run_, layout_, first, hits, outcome.passes);
  return outcome;
}

}  // namespace morvane
