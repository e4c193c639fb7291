// SPDX-License-Identifier: MIT
#pragma once

#include "search/split/hit_collector.hpp"
#include "search/split/hit_key.hpp"
#include "search/split/row_shape.hpp"
#include "search/split/segment_walk.hpp"
#include "search/split/sum_store.hpp"
#include "search/split/value_store.hpp"

#include <cstdint>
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

  // Appends the hits of the range of sign codes whose leading signs are
  // those of `range`.
  void Collect(std::uint32_t range, HitCollector& hits) const;

  // One cut as built, into an image, and read back into a family of the
  // same row.
  void SaveCut(int rank, ImageWriter& image) const;
  void LoadCut(int rank, ImageReader& image);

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
  // The suffixes as walked, in shares; they are used up.
  void Store(Cut& cut, std::vector<std::vector<Suffix>>& walked);
  // Leaves byTargets false when a target does not fit 128 bits.
  void StoreTargets(Cut& cut, const std::vector<std::vector<Suffix>>& walked);

  const RowShape& row_;
  int fixedSigns_;
  std::vector<Cut> cuts_;
};

}  // namespace morvane
