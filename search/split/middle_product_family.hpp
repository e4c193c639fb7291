// SPDX-License-Identifier: MIT
#pragma once

#include "search/split/hit_collector.hpp"
#include "search/split/hit_key.hpp"
#include "search/split/row_shape.hpp"
#include "search/split/segment_walk.hpp"
#include "search/split/value_store.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace morvane {

class ImageReader;
class ImageWriter;

// The arrangements without a + or - outside the groups in any middle gap,
// but with a * or / there: one term spans the middle, A ± X op Y ± B. Cut at
// that * or / nearest the middle, the term is X · Y, X its atoms up to the
// cut (with the term's sign), Y the factor the rest brings. The ends A and B
// lie outside the middle and take few values: a range groups them into
// classes of equal A + B, and for each class, each whole number n of the
// window and each X, looks up Y = (n - A - B) / X by exact value among the
// Ys, which every range shares. A wide window, of too many whole numbers
// to look each up, instead has the Ys sorted by value: for each class and X
// the Ys that bring the term into the window are one stretch of them.
class MiddleProductFamily {
 public:
  // fixedSigns must not pass the lowest middle gap.
  MiddleProductFamily(const RowShape& row, int fixedSigns, bool wideWindow);

  void Collect(std::uint32_t range, HitCollector& hits) const;

  // The family as built, into an image, and read back for the same row.
  void Save(ImageWriter& image) const;
  MiddleProductFamily(const RowShape& row, int fixedSigns, bool wideWindow, ImageReader& image);

 private:
  struct Reduced {
    Fraction value;  // in lowest terms
    std::uint64_t order = 0;
    int pairs = 0;
  };
  struct Unreduced {
    Fraction value;
    std::uint64_t order = 0;
    int pairs = 0;
  };
  // Ends of equal A + B.
  struct Class {
    Fraction value;
    int pairs = 0;
    std::uint32_t begin = 0, end = 0;  // of its orders
    double approx = 0;                 // value's double, for the wide join
  };
  // The classes of one start and end of the middle term, with n - A - B for
  // each class and whole number n of the window.
  struct Classes {
    std::vector<Class> classes;
    std::vector<std::uint64_t> orders;
    std::vector<double> rests;  // by class, then by n from the window's low end
    std::size_t wholeNumbers = 0;

    std::span<const std::uint64_t> OrdersOf(const Class& c) const {
      return std::span(orders).subspan(c.begin, c.end - c.begin);
    }
    double Rest(const Class& c, std::int64_t fromLow) const {
      return rests[static_cast<std::size_t>(&c - classes.data()) * wholeNumbers +
                   static_cast<std::size_t>(fromLow)];
    }
  };

  // The classes of a range for the middle term's start i, by its end.
  std::vector<Classes> EndClasses(const RangeSigns& signs, int i) const;
  void Join(const Classes& classes, const Fraction& value, std::uint64_t order, int pairs,
            const ValueStore& other, HitCollector& hits) const;
  void JoinByTargets(const Classes& classes, const ValueStore& factors,
                     const std::vector<Unreduced>& heads, HitCollector& hits) const;
  // The factors, sorted by value, that bring a head into the window with
  // each class.
  void JoinWide(const Classes& classes, const Unreduced& x, const ValueStore& factors,
                HitCollector& hits) const;

  const RowShape& row_;
  int fixedSigns_;
  bool wideWindow_;
  int lowest_ = 0;   // the lowest middle gap: a term across the middle starts at or before it
  int highest_ = 0;  // the highest: the term ends after it
  // The right ends B, by the term's last number j (from highest_ + 1).
  std::vector<std::vector<Reduced>> rightEnds_;
  // The Ys by cut (in the middle's order) and by the term's last number.
  std::vector<std::vector<ValueStore>> factors_;
};

}  // namespace morvane
