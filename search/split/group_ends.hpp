// SPDX-License-Identifier: MIT
#pragma once

#include "search/split/exact_fraction.hpp"
#include "search/split/row_shape.hpp"
#include "search/split/segment_walk.hpp"
#include "search/split/wide_window.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace morvane {

class ImageReader;
class ImageWriter;

// The value a group must take for its ends to reach a whole number n: none,
// any (the factor around it is zero), or about `approx` (within a relative
// 2^-50 or so).
struct GroupTarget {
  enum Kind { kNone, kEvery, kValue } kind = kNone;
  double approx = 0;
};

// Ends around a pair of brackets that holds every middle gap, A + K1 op G *
// K2 + B, that share A + B, K1 K2, op (* or /) and their pairs; with the
// group's target for each whole number of the window.
struct GroupClass {
  Fraction ends;    // A + B, in lowest terms
  Fraction factor;  // K1 K2, with the term's sign, in lowest terms
  bool divides = false;
  int pairs = 0;
  std::uint32_t begin = 0, end = 0;  // of its orders
  std::vector<GroupTarget> targets;  // by n from the window's low end; none for a wide window
  double endsApprox = 0, factorApprox = 0;

  // Whether the group's exact value makes the ends reach n.
  bool Reaches(const Fraction& group, std::int64_t n) const;
  // The group's exact value that does; nothing when it does not fit 128 bits.
  std::optional<Fraction> ExactTarget(std::int64_t n) const;

  // For a wide window: the doubles of the groups that may bring the ends
  // into it (kValue: between low and high); any group (kEvery) when the
  // term around it may be as large as it likes, or is zero.
  struct Span {
    GroupTarget::Kind kind = GroupTarget::kNone;
    Between between;
  };
  Span span;  // of a wide window's class
  Span GroupSpan(const ValueRange& window) const;
  // Whether a group of double g, a sum of doubles of magnitudes up to
  // gScale, may make the ends reach a whole number.
  bool MayBeWholeAt(double g, double gScale) const;
  // The whole number of the window that the group's exact value makes the
  // ends reach, if any.
  std::optional<std::int64_t> WholeTotal(const Fraction& group, const ValueRange& window) const;
};

struct GroupClasses {
  std::vector<GroupClass> classes;
  std::vector<std::uint64_t> orders;

  std::span<const std::uint64_t> OrdersOf(const GroupClass& c) const {
    return std::span(orders).subspan(c.begin, c.end - c.begin);
  }
};

// The classes of a range for each first number f (up to the lowest middle
// gap) and last number l (past the highest) of the group: byFirst[f][l].
using GroupEndsOfRange = std::vector<std::vector<GroupClasses>>;

// The ends of such groups: what follows the group is shared by every range,
// what comes before it is the range's own.
class GroupEnds {
 public:
  // A wide window's classes have no targets by whole number.
  GroupEnds(const RowShape& row, bool wideWindow);

  GroupEndsOfRange OfRange(const RangeSigns& signs) const;

  // The ends as built, into an image, and read back for the same row.
  void Save(ImageWriter& image) const;
  GroupEnds(const RowShape& row, bool wideWindow, ImageReader& image);

 private:
  struct After {
    Fraction factor;  // K2
    Fraction rest;    // B
    std::uint64_t order = 0;
    int pairs = 0;
  };

  const RowShape& row_;
  bool wideWindow_;
  // What follows a group that ends at number l (past the highest middle gap).
  std::vector<std::vector<After>> after_;
};

}  // namespace morvane
