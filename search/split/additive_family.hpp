// SPDX-License-Identifier: MIT
#pragma once

#include "search/split/hit_key.hpp"
#include "search/split/row_shape.hpp"
#include "search/split/segment_walk.hpp"
#include "search/split/sum_store.hpp"

#include <cstdint>
#include <vector>

namespace morvane {

// The arrangements with a + or - outside every group in a middle gap. Cut
// there (the one nearest the middle), the value is the prefix plus the
// suffix, which starts with the cut's sign. A hit is a prefix and a suffix
// whose values sum to a whole number of the window: the suffixes, shared by
// every range, are stored by the value that completes them; the prefixes of
// a range look up their partners.
class AdditiveFamily {
 public:
  AdditiveFamily(const RowShape& row, int fixedSigns);

  // Appends the hits of the range of sign codes whose leading signs are
  // those of `range`.
  void Collect(std::uint32_t range, std::vector<HitKey>& hits) const;

 private:
  struct Cut {
    int gap = 0;
    std::uint64_t rangeSigns = 0;  // key bits of the suffix's signs that a range fixes
    SegmentSpec prefix;            // the signs a range fixes are set per range
    SumStore suffixes;
  };

  const RowShape& row_;
  int fixedSigns_;
  std::vector<Cut> cuts_;
};

}  // namespace morvane
