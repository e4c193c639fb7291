// SPDX-License-Identifier: MIT
#pragma once

#include "search/split/hit_collector.hpp"
#include "search/split/hit_key.hpp"
#include "search/split/row_shape.hpp"
#include "search/split/segment_walk.hpp"
#include "search/split/sum_store.hpp"
#include "search/split/value_store.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace morvane {

class ImageReader;
class ImageWriter;

// The arrangements with a + or - outside every group in a middle gap. Cut
// there (the one nearest the middle), the value is the prefix plus the
// suffix, which starts with the cut's sign. A hit is a prefix and a suffix
// whose values sum to a whole number of the window: the suffixes, shared by
// every range, are stored by the value that completes them; the prefixes of
// a range look up their partners. When the suffixes times the window's whole
// numbers are few, the prefix each pair needs is stored instead, by value,
// and a prefix is looked up as it is, without being reduced.
class AdditiveFamily {
 public:
  AdditiveFamily(const RowShape& row, int fixedSigns);
  // A family none of whose cuts is built yet: each is then built or read
  // on its own, so that the cuts may be built by different engines.
  struct NoCutBuilt {};
  AdditiveFamily(const RowShape& row, int fixedSigns, NoCutBuilt);
  int CutCount() const { return static_cast<int>(cuts_.size()); }
  void BuildCut(int rank);

  // A cut in parts, each walking its own shares of the cut's suffixes, so
  // that engines that cannot share threads build one cut side by side.
  static constexpr int kCutParts = 4;
  // Walks one part of a cut and saves what it found, without building it.
  void SaveCutPart(int rank, int part, ImageWriter& image) const;
  // Builds a cut from the images of all its parts, in part order.
  void LoadCutParts(int rank, std::span<ImageReader> parts);

  // Appends the hits of the range of sign codes whose leading signs are
  // those of `range`.
  void Collect(std::uint32_t range, HitCollector& hits) const;

 private:
  // The prefix n - suffix that a suffix needs to reach n.
  struct Target {
    std::uint64_t order = 0;  // of the suffix
    std::int64_t n = 0;
    int pairs = 0;
  };
  struct Cut {
    int gap = 0;
    std::uint64_t rangeSigns = 0;  // key bits of the suffix's signs that a range fixes
    SegmentSpec prefix;            // the signs a range fixes are set per range
    bool byTargets = false;
    SumStore suffixes;   // unless by targets
    ValueStore targets;  // by targets: each entry's order indexes targetOf
    std::vector<Target> targetOf;
  };

  struct Suffix {
    Fraction value;
    std::uint64_t order = 0;
    int pairs = 0;
  };
  // Sets the cut's gap, the signs a range fixes and its prefix; gives the
  // suffixes it joins.
  SegmentSpec StartCut(Cut& cut, int rank) const;
  // Walks the shares of the cut's parts in `parts` (bit p for part p) into
  // `walked`, by share; gives how many suffixes they added.
  std::size_t WalkParts(const SegmentSpec& suffix, std::uint32_t parts,
                        std::vector<std::vector<Suffix>>& walked) const;
  // Whether a cut of `count` suffixes stores the prefixes they need.
  bool ByTargets(std::size_t count) const;
  // The suffixes as walked, in shares, by targets or by value; used up.
  void StoreWalked(Cut& cut, std::vector<std::vector<Suffix>>& walked, std::size_t count) const;
  void Store(Cut& cut, std::vector<std::vector<Suffix>>& walked) const;
  // Leaves byTargets false when a target does not fit 128 bits.
  void StoreTargets(Cut& cut, const std::vector<std::vector<Suffix>>& walked) const;

  const RowShape& row_;
  int fixedSigns_;
  std::vector<Cut> cuts_;
};

}  // namespace morvane
