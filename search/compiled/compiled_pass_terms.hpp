// SPDX-License-Identifier: MIT
// Part of the compiled pass (see compiled_pass_bounds.hpp): the terms of a
// placement. A candidate is a sum of signed terms; a term a product or
// quotient of atoms; an atom a run of numbers joined by * and /, or a
// bracket group. Terms are contiguous, so the candidate's mask is its terms'
// sub-masks side by side.
#pragma once

#include "search/compiled/compiled_pass_tables.hpp"
#include "search/exact_value.hpp"
#include "search/pass_row.hpp"
#include "search/placement_order.hpp"

#include <array>
#include <cstddef>
#include <span>

namespace morvane::MORVANE_KERNEL {
namespace {

struct Term {
  Table table;  // of a product: its bits alone
  bool negative;
  int shift;  // of its sub-mask within the candidate's mask
  // A product of two groups or more is left as its factors, which are never
  // multiplied out into a table: the sums take their entries' values and
  // bounds directly, and a mask that passes the screen its one entry.
  int firstFactor = 0;
  int factors = 0;  // 0: the term is its table
};

// A candidate's terms for one placement, from the left.
struct Terms {
  int count = 0;
  std::array<Term, kMaxRowNumbers> list;  // the first `count` of them
  // The factors of the products, from the left; left factors' bits higher.
  std::array<Table, kMaxRowNumbers> factors;

  // Entry s of a term, as a table of the term would hold it.
  Bounded Entry(const MaskTables& tables, const Term& term, std::uint32_t s) const {
    if (term.factors == 0) return tables.At(term.table, s);
    const Table* const factor = &factors[term.firstFactor];
    int shift = term.table.bits - factor[0].bits;
    Bounded entry = tables.At(factor[0], s >> shift);
    for (int f = 1; f < term.factors; ++f) {
      shift -= factor[f].bits;
      const std::uint32_t sub = (s >> shift) & ((1u << factor[f].bits) - 1);
      entry = Multiply(entry, tables.At(factor[f], sub));
    }
    return entry;
  }
};

class PlacementTerms {
 public:
  PlacementTerms(MaskTables& tables, const PassRow& row) : tables_(tables), row_(row) {}

  // The candidate's terms for a placement (none: no brackets). A term that
  // holds one group is the same in every placement that has that group
  // without another in its term: its table is kept (MaskTables::OneGroupTerm).
  // Terms of two groups or more are the placement's own: left as their factors.
  Terms Build(const Placement* placement) {
    struct Atom {
      char sign;       // before it; '+' for the first
      int last;        // its last number
      int group = -1;  // its group's index in the placement, if it is one
    };
    std::array<Atom, kMaxRowNumbers> atoms;
    std::array<Table, kMaxRowNumbers> atomTables;  // side by side: a term's are one span
    int atomCount = 0;
    int group = 0;
    const auto groupAt = [&](int k) {
      return placement != nullptr && group < placement->count &&
             placement->groups[group].first == k;
    };
    const int count = row_.count;
    for (int k = 0; k < count;) {
      const char sign = k == 0 ? '+' : row_.signs[k - 1];
      const bool divided = sign == '/';
      int last = k;
      if (groupAt(k)) {
        last = placement->groups[group].last;
        atomTables[atomCount] =
            divided ? tables_.ReciprocalTable(k, last) : tables_.GroupTable(k, last);
        atoms[atomCount++] = {sign, last, group};
        ++group;
      } else {
        while (last + 1 < count && IsProduct(row_.signs[last]) && !groupAt(last + 1)) ++last;
        atomTables[atomCount] = tables_.RunTable(k, last, divided);
        atoms[atomCount++] = {sign, last};
      }
      k = last + 1;
    }

    // Each term's atoms, from the left.
    struct Span {
      int first, end, groups, group;
    };
    std::array<Span, kMaxRowNumbers> spans;
    Terms terms;
    for (int a = 0; a < atomCount; ++a) {
      if (!IsProduct(atoms[a].sign)) spans[terms.count++] = {a, a, 0, -1};
      Span& span = spans[terms.count - 1];
      span.end = a + 1;
      if (atoms[a].group >= 0) {
        ++span.groups;
        span.group = atoms[a].group;
      }
    }
    int factorCount = 0;
    for (int t = 0; t < terms.count; ++t) {
      const Span& span = spans[t];
      Term& term = terms.list[t];
      const std::span<const Table> factors(&atomTables[span.first],
                                           static_cast<std::size_t>(span.end - span.first));
      term.negative = atoms[span.first].sign == '-';
      if (factors.size() == 1) {
        term.table = factors[0];
      } else if (span.groups == 1) {
        term.table =
            tables_.OneGroupTerm(placement->groups[span.group], atoms[span.end - 1].last, factors);
      } else {
        term.firstFactor = factorCount;
        term.factors = static_cast<int>(factors.size());
        term.table = {0, 0};
        for (const Table& table : factors) {
          terms.factors[factorCount++] = table;
          term.table.bits += table.bits;
        }
      }
    }

    int shift = 0;
    for (int t = terms.count - 1; t >= 0; --t) {
      terms.list[t].shift = shift;
      shift += terms.list[t].table.bits;
    }
    return terms;
  }

 private:
  MaskTables& tables_;
  const PassRow& row_;
};

}  // namespace
}  // namespace morvane::MORVANE_KERNEL
