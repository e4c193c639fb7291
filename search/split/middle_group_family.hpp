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
// with a + or - in one of them: A + K1 op (L + R) * K2 + B, the group cut at
// that + or - nearest the middle, op * or /. The ends A, K1 before the group
// and K2, B after it take few values: a range groups them into classes of
// equal A + B, K1 K2 and op; for each class, whole number n and left half L
// it works out the group's value and looks up R by exact value among the
// right halves, which every range shares. For a wide window the right halves
// are sorted by value too: those that bring a class's ends into the window
// with L are one stretch of them (or all, when the group divides a term
// that may come as near 0 as it likes).
class MiddleGroupFamily {
 public:
  // fixedSigns must not pass the lowest middle gap.
  MiddleGroupFamily(const RowShape& row, int fixedSigns, bool wideWindow);

  void Collect(std::uint32_t range, const GroupEndsOfRange& ends, HitCollector& hits) const;

  // The family as built, into an image, and read back for the same row.
  void Save(ImageWriter& image) const;
  MiddleGroupFamily(const RowShape& row, int fixedSigns, bool wideWindow, ImageReader& image);

 private:
  void Join(const GroupClasses& classes, const ValueStore::Entry& half, const ValueStore& other,
            std::uint64_t otherMask, HitCollector& hits) const;
  // The right halves, sorted by value, that make each class reach the
  // window with the left half.
  void JoinWide(const GroupClasses& classes, const ValueStore::Entry& left,
                const ValueStore& halves, std::uint64_t rightEnd, HitCollector& hits) const;

  const RowShape& row_;
  int fixedSigns_;
  bool wideWindow_;
  int lowest_ = 0;
  int highest_ = 0;
  // The right halves of the group by cut (in the middle's order) and by the
  // group's last number.
  std::vector<std::vector<ValueStore>> halves_;
};

}  // namespace morvane
