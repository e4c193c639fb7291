// SPDX-License-Identifier: MIT
#include "search/split/split_engine.hpp"

#include "search/placement_order.hpp"
#include "search/split/hit_lines.hpp"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace morvane {
namespace {

// Ranges of 4^6 sign codes at most: big enough for the families to share
// their parts across sign codes, small enough to keep every core busy.
constexpr int kFreeSignsPerRange = 6;

// Gaps near the middle where the families cut arrangements: wider on the
// longest row, where the ends outside the middle would take too many values.
int MiddleWidth(const SplitOptions& options, const RunSettings& run) {
  if (options.middleWidth >= 0) return options.middleWidth;
  return run.signSlotCount >= 9 ? 4 : 3;
}

// Hits that the ranges under way may hold together: about 100 MiB of keys
// and lines.
constexpr std::uint64_t kMostHitsInFlight = 600'000;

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
      row_(run, MiddleWidth(options, run)),
      layout_(row_.layout()),
      gaps_(run.signSlotCount),
      fixedSigns_(FixedSigns(options, row_)),
      additive_(row_, fixedSigns_),
      middleProduct_(row_, fixedSigns_),
      groupEnds_(row_),
      middleGroup_(row_, fixedSigns_),
      groupProduct_(row_, fixedSigns_),
      mostHitsPerRange_(options.mostHitsPerRange) {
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
                              HitCollector& hits) const {
  const std::uint32_t plusMinus = PlusMinusGaps(signCode, gaps_);
  if (!anyRest_[plusMinus]) return;
  found.clear();
  CompiledHits(run_, signCode, rest_[plusMinus], found);
  const int numbers = layout_.numbers();
  for (const CompiledHit& hit : found) {
    const Placement placement =
        hit.pairs == 0 ? Placement{} : PlacementsOf(numbers, hit.pairs)[hit.placement];
    hits.Add({layout_.Order(signCode, placement, hit.mask), hit.value});
  }
}

void SplitEngine::Collect(std::uint32_t range, HitCollector& hits) const {
  additive_.Collect(range, hits);
  if (productsByValue_) {
    middleProduct_.Collect(range, hits);
    const GroupEndsOfRange groupEnds = groupEnds_.OfRange(RangeSigns(fixedSigns_, range));
    middleGroup_.Collect(range, groupEnds, hits);
    groupProduct_.Collect(range, groupEnds, hits);
  }
  std::vector<CompiledHit> found;
  const std::uint32_t first = range * codesPerRange_;
  for (std::uint32_t signCode = first; signCode < first + codesPerRange_; ++signCode) {
    CollectRest(signCode, found, hits);
  }
}

bool SplitEngine::SuitsRanges(unsigned rangesInFlight) {
  // The hits of a few ranges across the run stand for all of them; those
  // ranges are kept for when the run reaches them.
  const std::size_t most = kMostHitsInFlight / std::max(1u, rangesInFlight);
  const std::array<std::uint32_t, 3> samples = {0, rangeCount_ / 3, 2 * (rangeCount_ / 3)};
  std::array<std::optional<RangeOutcome>, 3> outcomes;
  tbb::parallel_for(0, 3, [&](int s) {
    if (s > 0 && samples[s] == samples[s - 1]) return;
    outcomes[s] = Work(samples[s], most / 4);
  });
  for (int s = 0; s < 3; ++s) {
    if (s > 0 && samples[s] == samples[s - 1]) continue;
    if (!outcomes[s]) return false;
    worked_.emplace(samples[s], std::move(*outcomes[s]));
  }
  return true;
}

RangeOutcome SplitEngine::Range(std::uint32_t range) const {
  if (range >= rangeCount_) throw std::out_of_range("no such range of sign codes");
  const auto worked = worked_.find(range);
  if (worked != worked_.end()) return worked->second;
  std::optional<RangeOutcome> outcome = Work(range, mostHitsPerRange_);
  if (outcome) return std::move(*outcome);
  // Far more hits than the sampled ranges promised: the compiled pass then.
  RangeOutcome compiled;
  const std::uint32_t first = range * codesPerRange_;
  for (std::uint32_t signCode = first; signCode < first + codesPerRange_; ++signCode) {
    compiled.passes.push_back(CompiledPass(run_, signCode));
  }
  return compiled;
}

std::optional<RangeOutcome> SplitEngine::Work(std::uint32_t range, std::size_t mostHits) const {
  const std::uint32_t first = range * codesPerRange_;
  RangeOutcome outcome;
  HitCollector hits(mostHits);
  try {
    Collect(range, hits);
  } catch (const TooManyHits&) {
    return std::nullopt;
  }
  std::vector<HitKey>& keys = hits.keys();
  std::sort(keys.begin(), keys.end());
  // Each arrangement belongs to one family alone.
  const auto twice =
      std::adjacent_find(keys.begin(), keys.end(),
                         [](const HitKey& a, const HitKey& b) { return a.order == b.order; });
  if (twice != keys.end()) throw std::logic_error("split engine: a hit found twice");

  outcome.passes.assign(codesPerRange_, counts_);
  WriteHitLines(run_, layout_, first, keys, outcome.passes);
  return outcome;
}

}  // namespace morvane
