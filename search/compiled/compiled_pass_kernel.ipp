// SPDX-License-Identifier: MIT
// The compiled pass, built once per processor kind: the file that includes it
// names the build's namespace in MORVANE_KERNEL. Built without contracting
// floating-point expressions, so every rounding is the one written here.
//
// For each placement: its terms (compiled_pass_terms.hpp) from the tables over
// sub-masks that its thread keeps (compiled_pass_tables.hpp), their sums for every mask
// and the screen over them (compiled_pass_sums.hpp), the verdict on each mask
// that passes (compiled_pass_verdict.hpp, then exact arithmetic where it must),
// and the line of each hit (HitLineWriter).

#include "search/compiled/compiled_pass.hpp"
#include "search/compiled/compiled_pass_bounds.hpp"
#include "search/compiled/compiled_pass_sums.hpp"
#include "search/compiled/compiled_pass_tables.hpp"
#include "search/compiled/compiled_pass_terms.hpp"
#include "search/compiled/compiled_pass_verdict.hpp"
#include "search/essential_brackets.hpp"
#include "search/exact_value.hpp"
#include "search/hit_line_kind.hpp"
#include "search/hit_line_writer.hpp"
#include "search/pass_row.hpp"
#include "search/pass_text.hpp"
#include "search/placement_order.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#if !defined(MORVANE_KERNEL)
#error "MORVANE_KERNEL names the namespace of this build"
#endif

namespace morvane::MORVANE_KERNEL {
namespace {

// The store of the tables' entries, kept from pass to pass on each thread.
TableStore& ThreadTableStore() {
  thread_local TableStore store;
  return store;
}

class Pass {
 public:
  // Writes into `outcome`, keeping the storage of its lines.
  Pass(const RunSettings& run, std::uint32_t signCode, PassOutcome& outcome)
      : run_(run),
        signCode_(signCode),
        text_(MakePassText(run, signCode)),
        row_(ReadPassRow(text_)),
        markable_(run.options.factorials ? run.factorialSlotCount : 0),
        tables_(row_, markable_, ThreadTableStore()),
        terms_(tables_, row_),
        outcome_(outcome) {
    outcome_.Clear();
  }

  void Run() {
    const bool factorials = run_.options.factorials;
    if (run_.plainPass || run_.factorialOnlyPass) {
      outcome_.placements = 1;
      Section(nullptr, LineKindOf(0, factorials));
    }
    const bool pairBoxes[] = {run_.options.onePair, run_.options.twoPairs, run_.options.threePairs};
    for (int pairs = 1; pairs <= 3; ++pairs) {
      if (!pairBoxes[pairs - 1]) continue;
      const HitLineKind& kind = LineKindOf(pairs, factorials);
      for (const Placement& placement : PlacementsOf(row_.count, pairs)) {
        ++outcome_.placements;
        Section(&placement, kind);
      }
    }
  }

  // The one candidate of a placement (none when it has no pair) and mask,
  // decided as Run decides it.
  std::optional<HitLine> RunOne(const Placement& placement, std::uint32_t mask) {
    const Placement* const placed = placement.count == 0 ? nullptr : &placement;
    const HitLineKind& kind = LineKindOf(placement.count, run_.options.factorials);
    const ValueRange range = RangeOf(kind);
    const Terms terms = terms_.Build(placed);
    if (mask >= static_cast<std::uint32_t>(sums_.Sum(terms, tables_)) ||
        !Screen(range).Passes(sums_.Value(mask), sums_.Bound(mask))) {
      return std::nullopt;
    }
    double denominatorOfAll = -1;
    std::int64_t whole = 0;
    if (!Decide(placed, terms, mask, range, denominatorOfAll, whole)) return std::nullopt;
    Writer().Place(placed);
    const HitLineWriter::Hit hit{mask, whole};
    Writer().Write(kind, {&hit, 1}, outcome_.hits);
    return outcome_.hits[0];
  }

  // Only the chosen placements, their hits recorded without lines.
  void RunChosen(const PlacementChoice& chosen, std::vector<CompiledHit>& found) {
    const bool factorials = run_.options.factorials;
    if ((run_.plainPass || run_.factorialOnlyPass) && chosen.sections[0][0]) {
      Visit(nullptr, LineKindOf(0, factorials), [&](std::uint32_t m, std::int64_t whole) {
        found.push_back({0, 0, m, whole});
      });
    }
    const bool pairBoxes[] = {run_.options.onePair, run_.options.twoPairs, run_.options.threePairs};
    for (int pairs = 1; pairs <= 3; ++pairs) {
      if (!pairBoxes[pairs - 1]) continue;
      const HitLineKind& kind = LineKindOf(pairs, factorials);
      const std::vector<Placement>& placements = PlacementsOf(row_.count, pairs);
      for (std::size_t i = 0; i < placements.size(); ++i) {
        if (!chosen.sections[pairs][i]) continue;
        Visit(&placements[i], kind, [&](std::uint32_t m, std::int64_t whole) {
          found.push_back(
              {static_cast<std::uint8_t>(pairs), static_cast<std::uint16_t>(i), m, whole});
        });
      }
    }
  }

 private:
  ValueRange RangeOf(const HitLineKind& kind) const {
    return kind.upperRange ? run_.UpperRange() : run_.LowerRange();
  }

  // Every mask of one placement (none: no brackets).
  void Section(const Placement* placement, const HitLineKind& kind) {
    // Decided first, then written at once.
    std::array<HitLineWriter::Hit, kMostMasks> hits;
    std::size_t hitCount = 0;
    outcome_.candidates += Visit(placement, kind, [&](std::uint32_t m, std::int64_t whole) {
      hits[hitCount++] = {m, whole};
    });
    if (hitCount == 0) return;
    if (run_.countsOnly) {
      Count(placement, {hits.data(), hitCount});
      return;
    }
    if (run_.decidedHits) {
      for (std::size_t i = 0; i < hitCount; ++i) {
        outcome_.decided.push_back(DecidedHit::Of(signCode_, placement, run_.options.factorials,
                                                  hits[i].mask, hits[i].value));
      }
      if (!run_.linesToo) return;
    }
    Writer().Place(placement);
    Writer().Write(kind, {hits.data(), hitCount}, outcome_.hits);
  }

  // The hits of one placement, counted by value: no line is written.
  void Count(const Placement* placement, std::span<const HitLineWriter::Hit> hits) {
    const int kind = CountedKindOf(placement ? placement->count : 0, run_.options.factorials);
    PassCounts& counts = outcome_.counts;
    if (run_.essentialBracketsOnly && placement &&
        HasSuperfluousPair(*placement,
                           std::span(row_.signs).first(static_cast<std::size_t>(row_.count - 1)))) {
      counts.LeaveOut(kind, static_cast<std::int64_t>(hits.size()));
      return;
    }
    for (const HitLineWriter::Hit& hit : hits) counts.Add(kind, hit.value);
  }

  // Calls hit(mask, value) for every hit among the masks of one placement
  // (none: no brackets), in mask order; returns how many masks it has.
  template <class Hit>
  std::uint64_t Visit(const Placement* placement, const HitLineKind& kind, Hit&& hit) {
    const ValueRange range = RangeOf(kind);
    const Terms terms = terms_.Build(placement);
    const auto masks = static_cast<std::uint64_t>(sums_.Sum(terms, tables_));
    double denominatorOfAll = -1;  // worked out when a mask first needs it
    sums_.ForEachPassing(Screen(range), [&](std::uint32_t m) {
      std::int64_t whole = 0;
      if (Decide(placement, terms, m, range, denominatorOfAll, whole)) hit(m, whole);
    });
    return masks;
  }

  // Whether mask m's exact value is a whole number in the range, then in
  // `whole`. denominatorOfAll is the placement's bound, once worked out (else
  // negative). Not an optional: the hot loop stalled on copying one.
  bool Decide(const Placement* placement, const Terms& terms, std::uint32_t m,
              const ValueRange& range, double& denominatorOfAll, std::int64_t& whole) const {
    const auto ofAll = [&] {
      if (denominatorOfAll < 0) denominatorOfAll = DenominatorOfAll(terms, tables_);
      return denominatorOfAll;
    };
    const Verdict verdict = Judge(sums_.Value(m), sums_.Bound(m), range, ofAll,
                                  [&] { return FactsOf(terms, tables_, m); });
    if (verdict.kind == Verdict::kWhole) {
      whole = verdict.whole;
      return true;
    }
    if (verdict.kind == Verdict::kNoHit) return false;
    const std::optional<std::int64_t> exact =
        ExactWholeValue(StructureOf(row_, markable_, placement, m));
    if (!exact || !range.Contains(*exact)) return false;
    whole = *exact;
    return true;
  }

  // Made at the pass's first hit: most passes have none.
  HitLineWriter& Writer() {
    if (!writer_) writer_.emplace(run_, text_, row_);
    return *writer_;
  }

  const RunSettings& run_;
  const std::uint32_t signCode_;
  const PassText text_;
  const PassRow row_;
  const int markable_;  // numbers that may carry a mark, from the left
  MaskTables tables_;
  PlacementTerms terms_;
  MaskSums sums_;
  std::optional<HitLineWriter> writer_;
  PassOutcome& outcome_;
};

}  // namespace

void CompiledPass(const RunSettings& run, std::uint32_t signCode, PassOutcome& outcome) {
  Pass(run, signCode, outcome).Run();
}

std::optional<HitLine> CompiledCandidate(const RunSettings& run, std::uint32_t signCode,
                                         const Placement& placement, std::uint32_t mask) {
  PassOutcome outcome;
  return Pass(run, signCode, outcome).RunOne(placement, mask);
}

void CompiledHits(const RunSettings& run, std::uint32_t signCode, const PlacementChoice& chosen,
                  std::vector<CompiledHit>& found) {
  PassOutcome outcome;
  Pass(run, signCode, outcome).RunChosen(chosen, found);
}

}  // namespace morvane::MORVANE_KERNEL
