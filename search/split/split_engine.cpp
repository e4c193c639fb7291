// SPDX-License-Identifier: MIT
#include "search/split/split_engine.hpp"

#include "search/parallel/side_by_side.hpp"
#include "search/placement_order.hpp"
#include "search/split/hit_estimate.hpp"
#include "search/split/in_place_counts.hpp"
#include "search/split/range_counts.hpp"
#include "search/split/range_decided.hpp"
#include "search/split/range_lines.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <span>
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

// The pieces of the shared parts before the additive family's cuts.
constexpr std::uint32_t kFirstCutPiece = 2;

// Sign codes whose lines one task writes: few, so that the stretch being
// applied next is shared out among the threads that are free at the time
// (row 10 every box 2020 +- 300 took 9 % less time than on 16).
constexpr std::uint32_t kSignCodesPerWriter = 4;

// Sign codes whose hits the compiled pass counts to judge a run by.
constexpr std::uint32_t kHitSamples = 64;

// Past this share of candidates that are hits, the compiled pass is the
// cheaper way: a hit costs the split engine more than a visit saves.
constexpr double kMostHitsPerCandidate = 1.0 / 128;

// Looking up the factor that completes a product costs a look-up for each
// whole number of the window: past this many, the product and group
// families join by sorted values instead, which costs what the arrangements
// in the window cost. On one whole number the look-ups take row 10..1 half
// the time; on 16, the join two thirds of theirs (bench/split_engine
// --product-targets).
constexpr std::int64_t kMostProductTargets = 8;

// Whether a window has few enough whole numbers to look each up; the
// product and group families join a wider one by sorted values.
bool Narrow(const ValueRange& window, const SplitOptions& options) {
  const std::int64_t mostTargets =
      options.mostProductTargets >= 0 ? options.mostProductTargets : kMostProductTargets;
  return !window.empty() &&
         static_cast<std::uint64_t>(window.high) - static_cast<std::uint64_t>(window.low) <
             static_cast<std::uint64_t>(mostTargets);
}

// The leading signs a range fixes; never past the lowest middle gap, where
// the parts that the ranges share begin.
int FixedSigns(const SplitOptions& options, const RowShape& row) {
  int fixedSigns = options.fixedSigns >= 0 ? std::min(options.fixedSigns, row.gaps())
                                           : std::max(0, row.gaps() - kFreeSignsPerRange);
  if (options.fixedSigns < 0) {
    while (fixedSigns < row.gaps() &&
           (std::uint64_t{1} << (2 * fixedSigns)) < options.leastRanges) {
      ++fixedSigns;
    }
  }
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

// What every pass counts, as the compiled pass counts it; no hits.
PassOutcome CountsOfPass(const RunSettings& run) {
  PassOutcome counts;
  const int numbers = run.signSlotCount + 1;
  const bool sections[] = {run.plainPass || run.factorialOnlyPass, run.options.onePair,
                           run.options.twoPairs, run.options.threePairs};
  for (int pairs = 0; pairs <= 3; ++pairs) {
    if (!sections[pairs]) continue;
    const std::size_t placements = pairs == 0 ? 1 : PlacementsOf(numbers, pairs).size();
    counts.placements += static_cast<std::uint32_t>(placements);
    counts.candidates += placements * run.factorialMaskCount;
  }
  return counts;
}

}  // namespace

SplitEngine::SplitEngine(const RunSettings& run, const SplitOptions& options)
    : run_(run),
      row_(run, MiddleWidth(options, run)),
      layout_(row_.layout()),
      gaps_(run.signSlotCount),
      fixedSigns_(FixedSigns(options, row_)),
      mostHitsPerRange_(options.mostHitsPerRange),
      countsInPlace_(run.countsOnly && InPlaceCounts::Fits(row_.window())) {
  const ValueRange& window = row_.window();
  wide_ = !Narrow(window, options);
  rangeCount_ = std::uint32_t{1} << (2 * fixedSigns_);
  codesPerRange_ = run.signCodeCount / rangeCount_;
  counts_ = CountsOfPass(run);
}

SplitEngine::SplitEngine(const RunSettings& run, const SplitOptions& options,
                         std::span<ImageReader> pieces)
    : SplitEngine(run, options) {
  if (pieces.size() != SharedPieceCount())
    throw ImageRefused("shared parts images of another number of pieces");
  for (std::uint32_t piece = 0; piece < pieces.size(); ++piece) {
    for (const std::int64_t value : Identity()) pieces[piece].Expect(value, "run");
    pieces[piece].Expect(piece, "piece");
  }
  ImageReader& groups = pieces[0];
  groups.Get(rest_);
  groups.Get(anyRest_);
  if (rest_.size() != std::size_t{1} << gaps_ || anyRest_.size() != rest_.size())
    throw ImageRefused("a shared parts image of another row");
  groupEnds_.emplace(row_, wide_, groups);
  middleGroup_.emplace(row_, fixedSigns_, wide_, groups);
  groupProduct_.emplace(row_, fixedSigns_, wide_, groups);
  middleProduct_.emplace(row_, fixedSigns_, wide_, pieces[1]);
  AdditiveFamily& additive = additive_.emplace(row_, fixedSigns_, AdditiveFamily::NoCutBuilt{});
  for (int rank = 0; rank < additive.CutCount(); ++rank) {
    additive.LoadCutParts(rank, pieces.subspan(kFirstCutPiece + rank * AdditiveFamily::kCutParts,
                                               AdditiveFamily::kCutParts));
  }
  for (OnceSideBySide* built : {&restChosen_, &additiveBuilt_, &middleProductBuilt_,
                                &groupEndsBuilt_, &middleGroupBuilt_, &groupProductBuilt_}) {
    built->Do([] {});
  }
}

std::array<std::int64_t, 10> SplitEngine::Identity() const {
  const ValueRange& window = row_.window();
  std::int64_t sections = 0;
  for (int pairs = 0; pairs <= 3; ++pairs) sections |= std::int64_t{row_.Section(pairs)} << pairs;
  return {row_.numbers(),     row_.maskBits(), window.low, window.high, sections,
          row_.middleWidth(), fixedSigns_,     wide_,      rangeCount_, window.empty()};
}

std::uint32_t SplitEngine::SharedPieceCount() const {
  return kFirstCutPiece +
         static_cast<std::uint32_t>(row_.middleWidth()) * AdditiveFamily::kCutParts;
}

void SplitEngine::SaveSharedPiece(std::uint32_t piece, ImageWriter& image) const {
  if (piece >= SharedPieceCount()) throw std::out_of_range("no such piece of the shared parts");
  for (const std::int64_t value : Identity()) image.Put(value);
  image.Put(piece);
  if (piece == 0) {
    Rest();
    image.Put(rest_);
    image.Put(anyRest_);
    image.Put(Ends());
    image.Put(MiddleGroup());
    image.Put(GroupProduct());
  } else if (piece == 1) {
    image.Put(MiddleProduct());
  } else {
    // Walked for the image alone: this engine reads every piece back with
    // the others.
    const std::uint32_t part = piece - kFirstCutPiece;
    AdditiveFamily(row_, fixedSigns_, AdditiveFamily::NoCutBuilt{})
        .SaveCutPart(static_cast<int>(part / AdditiveFamily::kCutParts),
                     static_cast<int>(part % AdditiveFamily::kCutParts), image);
  }
}

void SplitEngine::BuildSharedParts() const {
  AllSideBySide([this] { Additive(); }, [this] { MiddleProduct(); }, [this] { Ends(); },
                [this] { MiddleGroup(); }, [this] { GroupProduct(); }, [this] { Rest(); });
}

const std::vector<PlacementChoice>& SplitEngine::Rest() const {
  restChosen_.Do([this] { ChooseRest(); });
  return rest_;
}

const AdditiveFamily& SplitEngine::Additive() const {
  additiveBuilt_.Do([this] { additive_.emplace(row_, fixedSigns_); });
  return *additive_;
}

const MiddleProductFamily& SplitEngine::MiddleProduct() const {
  middleProductBuilt_.Do([this] { middleProduct_.emplace(row_, fixedSigns_, wide_); });
  return *middleProduct_;
}

const GroupEnds& SplitEngine::Ends() const {
  groupEndsBuilt_.Do([this] { groupEnds_.emplace(row_, wide_); });
  return *groupEnds_;
}

const MiddleGroupFamily& SplitEngine::MiddleGroup() const {
  middleGroupBuilt_.Do([this] { middleGroup_.emplace(row_, fixedSigns_, wide_); });
  return *middleGroup_;
}

const GroupProductFamily& SplitEngine::GroupProduct() const {
  groupProductBuilt_.Do([this] { groupProduct_.emplace(row_, fixedSigns_, wide_); });
  return *groupProduct_;
}

void SplitEngine::ChooseRest() const {
  const int numbers = layout_.numbers();
  rest_.resize(std::size_t{1} << gaps_);
  anyRest_.resize(rest_.size());
  SideBySide(
      std::uint32_t{0}, static_cast<std::uint32_t>(rest_.size()), [&](std::uint32_t plusMinus) {
        PlacementChoice& rest = rest_[plusMinus];
        for (int pairs = 0; pairs <= 3; ++pairs) {
          if (!row_.Section(pairs)) continue;
          if (pairs == 0) {
            rest.sections[0].set(0, row_.ShapeOf(plusMinus, Placement{}).family == Family::Rest);
            continue;
          }
          const std::vector<Placement>& placements = PlacementsOf(numbers, pairs);
          for (std::size_t i = 0; i < placements.size(); ++i) {
            rest.sections[pairs].set(i,
                                     row_.ShapeOf(plusMinus, placements[i]).family == Family::Rest);
          }
        }
        anyRest_[plusMinus] = std::any_of(rest.sections.begin(), rest.sections.end(),
                                          [](const auto& section) { return section.any(); });
      });
}

void SplitEngine::CollectRest(std::uint32_t signCode, std::vector<CompiledHit>& found,
                              HitCollector& hits) const {
  const std::uint32_t plusMinus = PlusMinusGaps(signCode, gaps_);
  const std::vector<PlacementChoice>& rest = Rest();
  if (!anyRest_[plusMinus]) return;
  found.clear();
  CompiledHits(run_, signCode, rest[plusMinus], found);
  const int numbers = layout_.numbers();
  for (const CompiledHit& hit : found) {
    const Placement placement =
        hit.pairs == 0 ? Placement{} : PlacementsOf(numbers, hit.pairs)[hit.placement];
    hits.Add({layout_.Order(signCode, placement, hit.mask), hit.value});
  }
}

void SplitEngine::Collect(std::uint32_t range, Part part, HitCollector& hits,
                          std::array<std::uint32_t, kFamilyCount>& byFamily) const {
  const auto collect = [&](Family family, const auto& find) {
    const std::size_t before = hits.size();
    find();
    byFamily[static_cast<int>(family)] = static_cast<std::uint32_t>(hits.size() - before);
  };
  if (part == Part::Additive) {
    collect(Family::Additive, [&] { Additive().Collect(range, hits); });
    return;
  }
  if (part == Part::MiddleProduct) {
    collect(Family::MiddleProduct, [&] { MiddleProduct().Collect(range, hits); });
    return;
  }
  collect(Family::Rest, [&] {
    std::vector<CompiledHit> found;
    const std::uint32_t first = range * codesPerRange_;
    for (std::uint32_t signCode = first; signCode < first + codesPerRange_; ++signCode) {
      CollectRest(signCode, found, hits);
    }
  });
  const GroupEndsOfRange groupEnds = Ends().OfRange(RangeSigns(fixedSigns_, range));
  collect(Family::GroupProduct, [&] { GroupProduct().Collect(range, groupEnds, hits); });
  collect(Family::MiddleGroup, [&] { MiddleGroup().Collect(range, groupEnds, hits); });
}

RangeOutcome SplitEngine::Range(std::uint32_t range) const {
  if (range >= rangeCount_) throw std::out_of_range("no such range of sign codes");
  RangeOutcome outcome;
  outcome.range = range;
  // The parts one after the other, the cheapest first; every other range
  // the additive family before the middle product, so that the costly
  // shared parts are built at once.
  const auto inTurn = [&](HitCollector& hits) {
    Collect(range, Part::Others, hits, outcome.hitsByFamily);
    const bool additiveFirst = range % 2 == 0;
    Collect(range, additiveFirst ? Part::Additive : Part::MiddleProduct, hits,
            outcome.hitsByFamily);
    Collect(range, additiveFirst ? Part::MiddleProduct : Part::Additive, hits,
            outcome.hitsByFamily);
  };
  const auto gaveUp = [&] {
    outcome.tooManyHits = true;
    outcome.hitsByFamily = {};
    return outcome;
  };
  if (countsInPlace_) {
    InPlaceCounts& counts = outcome.counted.emplace(run_, layout_, row_.window());
    HitCollector hits(counts);
    inTurn(hits);
    outcome.countedWhole = true;
    return outcome;
  }
  HitCollector hits(mostHitsPerRange_);
  if (wide_) {
    // Many lines: the stage that applies the ranges in order needs free
    // threads to write them, and a thread waiting for its range's other
    // parts would not help it.
    try {
      inTurn(hits);
    } catch (const TooManyHits&) {
      return gaveUp();
    }
    return Sorted(std::move(outcome), hits.keys());
  }
  // Few lines: the parts side by side. Free threads take them, so that each
  // costly shared part is built from the start, a part waits only for its
  // own, and the last ranges keep more threads busy.
  HitCollector additive(mostHitsPerRange_);
  HitCollector middleProduct(mostHitsPerRange_);
  // A part that finds too many stops alone: an exception out of one would
  // cancel the others' loops, the shared parts they build among them.
  std::atomic<bool> tooMany{false};
  const auto collect = [&](Part part, HitCollector& into) {
    return [&, part] {
      try {
        Collect(range, part, into, outcome.hitsByFamily);
      } catch (const TooManyHits&) {
        tooMany.store(true);
      }
    };
  };
  // The costliest first: the range's own thread takes it, and others the
  // rest, so that it seldom waits for them.
  AllSideBySide(collect(Part::Additive, additive), collect(Part::MiddleProduct, middleProduct),
                collect(Part::Others, hits));
  if (tooMany.load() || hits.size() + additive.size() + middleProduct.size() > mostHitsPerRange_)
    return gaveUp();
  // The largest part's keys take the others': the least copied.
  std::array<HitKeys*, 3> parts{&hits.keys(), &additive.keys(), &middleProduct.keys()};
  std::sort(parts.begin(), parts.end(),
            [](const HitKeys* a, const HitKeys* b) { return a->size() > b->size(); });
  HitKeys& keys = *parts[0];
  for (const HitKeys* other : {parts[1], parts[2]})
    keys.insert(keys.end(), other->begin(), other->end());
  return Sorted(std::move(outcome), keys);
}

RangeOutcome SplitEngine::Sorted(RangeOutcome outcome, HitKeys& keys) {
  SortHitKeys(keys);
  // Each arrangement belongs to one family alone.
  const auto twice =
      std::adjacent_find(keys.begin(), keys.end(),
                         [](const HitKey& a, const HitKey& b) { return a.order == b.order; });
  if (twice != keys.end()) throw std::logic_error("split engine: a hit found twice");
  outcome.hits = std::move(keys);
  return outcome;
}

std::vector<PassOutcome> SplitEngine::Passes(const RangeOutcome& outcome, std::uint32_t first,
                                             std::uint32_t count) const {
  std::vector<PassOutcome> passes;
  Passes(outcome, first, count, passes);
  return passes;
}

void SplitEngine::Passes(const RangeOutcome& outcome, std::uint32_t first, std::uint32_t count,
                         std::vector<PassOutcome>& passes) const {
  first = std::min(first, codesPerRange_);
  count = std::min(count, codesPerRange_ - first);
  passes.resize(count);
  for (PassOutcome& pass : passes) {
    pass.Clear();
    pass.hits.ClearAndShrink();
    pass.candidates = counts_.candidates;
    pass.placements = counts_.placements;
    pass.placementTries = counts_.placementTries;
  }
  if (outcome.countedWhole) {
    if (count > 0 && first + count == codesPerRange_) outcome.counted->Into(passes.back().counts);
    return;
  }
  const std::uint32_t firstCode = outcome.range * codesPerRange_ + first;
  // The keys of the sign codes from `code` on: they sort by sign code first.
  const auto from = [&](std::uint32_t code) {
    return std::lower_bound(outcome.hits.begin(), outcome.hits.end(),
                            HitKey{layout_.SignCode(code), 0});
  };
  StretchesSideBySide(std::uint32_t{0}, count, kSignCodesPerWriter,
                      [&](std::uint32_t first, std::uint32_t last) {
                        const auto begin = from(firstCode + first);
                        const auto end = from(firstCode + last);
                        if (begin == end) return;
                        const std::span<const HitKey> keys(std::to_address(begin),
                                                           static_cast<std::size_t>(end - begin));
                        const auto into = std::span(passes).subspan(first, last - first);
                        if (run_.countsOnly) {
                          CountRangeHits(run_, layout_, firstCode + first, keys, into);
                          return;
                        }
                        if (run_.decidedHits)
                          DecideRangeHits(run_, layout_, firstCode + first, keys, into);
                        if (!run_.decidedHits || run_.linesToo)
                          WriteRangeLines(run_, layout_, firstCode + first, keys, into);
                      });
}

bool SplitWindowIsNarrow(const RunSettings& run, const SplitOptions& options) {
  return Narrow(run.plainPass ? run.UpperRange() : run.LowerRange(), options);
}

bool SplitEngineSuits(const RunSettings& run, const SplitOptions& options) {
  const RowShape row(run, MiddleWidth(options, run));
  // Counted in place, a hit costs the engine no key, sort or line, and a
  // range no memory: cheaper than the visits to its candidates.
  if (run.countsOnly && InPlaceCounts::Fits(row.window())) return true;
  const std::uint32_t codesPerRange = run.signCodeCount >> (2 * FixedSigns(options, row));
  const double perSignCode = EstimatedHitsPerSignCode(run, kHitSamples);
  if (perSignCode * codesPerRange > static_cast<double>(options.mostHitsPerRange)) return false;
  return perSignCode < kMostHitsPerCandidate * static_cast<double>(CountsOfPass(run).candidates);
}

}  // namespace morvane
