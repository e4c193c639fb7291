// SPDX-License-Identifier: MIT
#include "search/split/additive_family.hpp"

#include "search/parallel/side_by_side.hpp"
#include "search/split/shared_parts_image.hpp"
#include "search/split/walk_in_shares.hpp"

#include <algorithm>
#include <atomic>
#include <optional>
#include <tuple>

namespace morvane {
namespace {

// Finds hits by cutting the row at a middle gap that holds + or - and pairing what lies left of
// the cut with what lies right of it. The constructor walks the suffixes of each cut once and
// hands them to StoreTargets when they are few, or to Store when they are many or a target
// overflows. Collect then walks the prefixes that fit its range and looks up their partners in
// whichever index the cut has. It leaves cuts_ unchanged, so one built family serves many ranges.
std::uint32_t GapsBelow(int gap) { return (1u << gap) - 1; }

// Past this many suffixes times whole numbers, the suffixes are stored by
// the value that completes them rather than their targets.
constexpr std::uint64_t kMostTargets = std::uint64_t{1} << 16;

constexpr std::uint32_t kAllParts = (1u << AdditiveFamily::kCutParts) - 1;

// Each part takes shares whose signs vary at every gap they fix, so that
// the parts' walks take about as long.
int PartOfShare(int share, int parts) {
  int digits = 0;
  for (; share != 0; share >>= 2) digits += share & 3;
  return digits % parts;
}

}  // namespace

AdditiveFamily::AdditiveFamily(const RowShape& row, int fixedSigns)
    : AdditiveFamily(row, fixedSigns, NoCutBuilt{}) {
  // Each cut its own task: one is far larger than the others.
  EachSideBySide(0, CutCount(), [this](int rank) { BuildCut(rank); });
}

AdditiveFamily::AdditiveFamily(const RowShape& row, int fixedSigns, NoCutBuilt)
    : row_(row), fixedSigns_(fixedSigns), cuts_(static_cast<std::size_t>(row.middleWidth())) {}

void AdditiveFamily::BuildCut(int rank) {
  Cut& cut = cuts_[rank];
  std::vector<std::vector<Suffix>> walked;
  const std::size_t count = WalkParts(StartCut(cut, rank), kAllParts, walked);
  StoreWalked(cut, walked, count);
}

std::size_t AdditiveFamily::WalkParts(const SegmentSpec& suffix, std::uint32_t parts,
                                      std::vector<std::vector<Suffix>>& walked) const {
  walked.resize(static_cast<std::size_t>(SharesOf(suffix)));
  WalkInShares(
      row_, suffix,
      [&walked](int share, const Part& s) {
        walked[share].push_back({s.Value(), s.order, s.pairs});
      },
      [parts](int share) { return (parts >> PartOfShare(share, kCutParts) & 1) != 0; });
  std::size_t count = 0;
  for (const std::vector<Suffix>& w : walked) count += w.size();
  return count;
}

SegmentSpec AdditiveFamily::StartCut(Cut& cut, int rank) const {
  const HitKeyLayout& layout = row_.layout();
  const int c = row_.MiddleGap(rank);
  cut.gap = c;
  const std::uint32_t before = row_.GapsBefore(c);
  for (int g = c; g < fixedSigns_; ++g) cut.rangeSigns |= layout.Sign(g, 3);

  cut.prefix.first = 0;
  cut.prefix.last = c;
  cut.prefix.signs.fill(kAnySign);
  cut.prefix.noCut = before & GapsBelow(c);

  SegmentSpec suffix;
  suffix.first = c + 1;
  suffix.last = row_.numbers() - 1;
  suffix.signs.fill(kAnySign);
  suffix.signs[c] = kPlusOrMinus;
  suffix.noCut = before & ~GapsBelow(c + 1);
  return suffix;
}

bool AdditiveFamily::ByTargets(std::size_t count) const {
  const ValueRange& window = row_.window();
  const std::uint64_t wholeNumbers =
      window.empty()
          ? 0
          : static_cast<std::uint64_t>(window.high) - static_cast<std::uint64_t>(window.low) + 1;
  return wholeNumbers != 0 && count <= kMostTargets / wholeNumbers;
}

void AdditiveFamily::StoreWalked(Cut& cut, std::vector<std::vector<Suffix>>& walked,
                                 std::size_t count) const {
  cut.byTargets = ByTargets(count);
  if (cut.byTargets) StoreTargets(cut, walked);
  if (!cut.byTargets) Store(cut, walked);
}

namespace {

// What a cut's part holds: the whole cut, which the first part builds where
// the cut looks small; its suffixes stored by value, where the cut looks
// large; or nothing, where the cut looks small to a later part.
enum class CutPart : std::uint8_t { Whole, Stored, Skipped };

}  // namespace

void AdditiveFamily::SaveCutPart(int rank, int part, ImageWriter& image) const {
  Cut cut;
  const SegmentSpec suffix = StartCut(cut, rank);
  std::vector<std::vector<Suffix>> walked;
  const std::size_t count = WalkParts(suffix, 1u << part, walked);
  // The parts take about as many suffixes each. Where the cut looks large,
  // each stores its own by value; where it looks small, the first builds it
  // whole, as one engine would, so that its targets are made once.
  if (!ByTargets(count * kCutParts)) {
    Store(cut, walked);
    image.Put(CutPart::Stored);
    image.Put(cut.suffixes);
    return;
  }
  if (part != 0) return image.Put(CutPart::Skipped);
  StoreWalked(cut, walked, count + WalkParts(suffix, kAllParts & ~1u, walked));
  image.Put(CutPart::Whole);
  image.Put(cut.byTargets);
  image.Put(cut.suffixes);
  image.Put(cut.targets);
  image.Put(cut.targetOf);
}

void AdditiveFamily::LoadCutParts(int rank, std::span<ImageReader> parts) {
  Cut& cut = cuts_[rank];
  const SegmentSpec suffix = StartCut(cut, rank);
  std::vector<SumStore> stored;
  std::uint32_t skipped = 0;
  bool whole = false;
  for (std::size_t part = 0; part < parts.size(); ++part) {
    ImageReader& image = parts[part];
    const auto kind = image.Get<CutPart>();
    if (kind == CutPart::Whole && part == 0) {
      whole = true;
      image.Get(cut.byTargets);
      cut.suffixes.Load(image);
      cut.targets.Load(image);
      image.Get(cut.targetOf);
    } else if (kind == CutPart::Stored) {
      stored.emplace_back().Load(image);
    } else if (kind == CutPart::Skipped && part > 0) {
      skipped |= 1u << part;
    } else {
      throw ImageRefused("a shared parts image whose store is amiss");
    }
  }
  if (whole) return;  // the later parts' suffixes are in it
  // Parts that judged the cut small while the first judged it large: their
  // suffixes are walked here.
  if (skipped != 0) {
    std::vector<std::vector<Suffix>> walked;
    WalkParts(suffix, skipped, walked);
    Store(cut, walked);
    stored.push_back(std::move(cut.suffixes));
  }
  cut.byTargets = false;
  cut.suffixes.Merge(stored);
}

void AdditiveFamily::Store(Cut& cut, std::vector<std::vector<Suffix>>& walked) const {
  // Each share's suffixes go once stored: both at once would take the
  // memory of the ranges that start beside the build.
  cut.suffixes.Fill(
      walked.size(), [&](std::size_t share) { return walked[share].size(); },
      [&](std::size_t share, std::size_t i) {
        const Suffix& suffix = walked[share][i];
        return std::tuple{
            (suffix.order & cut.rangeSigns) | static_cast<std::uint64_t>(suffix.pairs),
            Split(suffix.value), suffix.order};
      },
      [&](std::size_t share) { std::vector<Suffix>().swap(walked[share]); });
}

void AdditiveFamily::StoreTargets(Cut& cut, const std::vector<std::vector<Suffix>>& walked) const {
  const ValueRange& window = row_.window();
  const auto wholeNumbers = static_cast<std::size_t>(static_cast<std::uint64_t>(window.high) -
                                                     static_cast<std::uint64_t>(window.low) + 1);
  // Each share's targets side by side, at the place its suffixes take.
  std::vector<std::size_t> firsts(walked.size() + 1, 0);
  for (std::size_t s = 0; s < walked.size(); ++s)
    firsts[s + 1] = firsts[s] + walked[s].size() * wholeNumbers;
  cut.targetOf.resize(firsts.back());
  cut.targets.Extend(firsts.back());
  std::atomic<bool> fits{true};
  SideBySide(std::size_t{0}, walked.size(), [&](std::size_t s) {
    std::size_t at = firsts[s];
    for (const Suffix& suffix : walked[s]) {
      if (!fits.load(std::memory_order_relaxed)) return;
      const Fraction value = Reduced(suffix.value);
      for (std::int64_t n = window.low;; ++n) {
        const std::optional<Fraction> target = Difference({n, 1}, value);
        if (!target) {  // too large for 128 bits: the general store then
          fits.store(false, std::memory_order_relaxed);
          return;
        }
        cut.targets.AddAt(at, 0, *target, at);
        cut.targetOf[at++] = {suffix.order, n, suffix.pairs};
        if (n == window.high) break;
      }
    }
  });
  cut.byTargets = fits.load();
  if (cut.byTargets) {
    cut.targets.Seal();
    return;
  }
  cut.targets = {};
  std::vector<Target>().swap(cut.targetOf);
}

void AdditiveFamily::Collect(std::uint32_t range, HitCollector& hits) const {
  const HitKeyLayout& layout = row_.layout();
  const std::uint64_t rangeOrder = layout.SignCode(range << (2 * (row_.gaps() - fixedSigns_)));
  const RangeSigns signs(fixedSigns_, range);
  const ValueRange& window = row_.window();
  for (const Cut& cut : cuts_) {
    if (signs.Fixes(cut.gap) && signs.Digit(cut.gap) >= 2) continue;  // no + or - there
    SegmentSpec prefix = cut.prefix;
    signs.Fix(prefix);
    const std::uint64_t suffixSigns = rangeOrder & cut.rangeSigns;
    if (cut.byTargets) {
      WalkSegment(row_, prefix, [&](const Part& part) {
        const Fraction value = part.Value();
        std::optional<Fraction> reduced;
        cut.targets.FindNear(0, ToDouble(value), [&](const ValueStore::Entry& entry) {
          const Target& target = cut.targetOf[entry.order];
          const int pairs = part.pairs + target.pairs;
          // All targets share key 0, so the signs the range fixes are compared here, whereas Store
          // makes them part of the key.
          if (pairs > 3 || !row_.Section(pairs) || (target.order & cut.rangeSigns) != suffixSigns) {
            return;
          }
          if (!reduced) reduced = Reduced(value);
          // The lookup goes by a double, so near values can turn up. Both fractions are in lowest
          // terms with positive denominators, so equal fields mean equal values.
          if (reduced->num != entry.value.num || reduced->den != entry.value.den) return;
          hits.Add({part.order | target.order | layout.Section(pairs), target.n});
        });
      });
      continue;
    }
    WalkSegment(row_, prefix, [&](const Part& part) {
      const SplitValue left = Split(part.Value());
      // The suffix must supply what is left up to a whole number. A prefix of 7/3 (floor 2, rem 1,
      // den 3) needs rem 2 and carries 1; n = 5 then asks for floor 5 - 2 - 1 = 2, the suffix 8/3.
      const UInt128 rem = left.rem == 0 ? 0 : left.den - left.rem;
      const Int128 carry = left.rem == 0 ? 0 : 1;
      const Int128 low = Int128{window.low} - left.floor - carry;
      const Int128 high = Int128{window.high} - left.floor - carry;
      for (int pairs = 0; part.pairs + pairs <= 3; ++pairs) {
        if (!row_.Section(part.pairs + pairs)) continue;
        const std::uint64_t order = part.order | layout.Section(part.pairs + pairs);
        cut.suffixes.Find(suffixSigns | static_cast<std::uint64_t>(pairs), left.den, rem, low, high,
                          [&](Int128 floor, std::uint64_t suffixOrder) {
                            const auto value =
                                static_cast<std::int64_t>(left.floor + floor + carry);
                            hits.Add({order | suffixOrder, value});
                          });
      }
    });
  }
}

}  // namespace morvane
