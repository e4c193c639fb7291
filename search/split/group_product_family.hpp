// SPDX-License-Identifier: MIT
#pragma once

#include "search/split/group_ends.hpp"
#include "search/split/hit_collector.hpp"
#include "search/split/hit_key.hpp"
#include "search/split/row_shape.hpp"
#include "search/split/segment_walk.hpp"
#include "search/split/value_store.hpp"

#include <cstdint>
#include <vector>

namespace morvane {

class ImageReader;
class ImageWriter;

// The arrangements whose middle gaps all lie inside one pair of brackets,
// each a * or /: A + K1 op (GA +- X op Y +- GB) * K2 + B, the group's term
// across the middle cut at its middle gap nearest the middle. For each class
// of the ends and whole number n the group's value follows; the group's own
// ends GA and GB, outside the middle, fall into classes of equal GA + GB, and
// for each such class and each X, the factor Y = (G - GA - GB) / X is looked
// up by exact value among the Ys, which every range shares. For a wide
// window the Ys are sorted by value too: those that bring a class's ends
// into the window with GA + GB and X are one stretch of them.
class GroupProductFamily {
 public:
  // fixedSigns must not pass the lowest middle gap.
  GroupProductFamily(const RowShape& row, int fixedSigns, bool wideWindow);

  void Collect(std::uint32_t range, const GroupEndsOfRange& ends, HitCollector& hits) const;

  // The family as built, into an image, and read back for the same row.
  void Save(ImageWriter& image) const;
  GroupProductFamily(const RowShape& row, int fixedSigns, bool wideWindow, ImageReader& image);

 private:
  struct Flat {
    Fraction value;  // in lowest terms for the group's ends, else as walked
    std::uint64_t order = 0;
  };

  // For each head, the factors sorted by value that make the class reach
  // the window with the group's ends `inner`: emit(order, n) for each.
  template <class Emit>
  void JoinWide(const GroupClass& cls, const Fraction& inner, std::uint64_t innerOrder,
                const std::vector<Flat>& heads, const ValueStore& factors, Emit&& emit) const;

  const RowShape& row_;
  int fixedSigns_;
  bool wideWindow_;
  int cut_ = 0;  // the middle gap nearest the middle
  // The group's end after its middle term, from number j + 1 to l: byLast[j][l].
  std::vector<std::vector<std::vector<Flat>>> after_;
  // The factors Y of the middle term, from the cut to number j.
  std::vector<ValueStore> factors_;
};

}  // namespace morvane
