// SPDX-License-Identifier: MIT
// Part of the compiled pass (see compiled_pass_bounds.hpp): the terms of a
// placement. A candidate is a sum of signed terms; a term a product or
// quotient of atoms; an atom a run of numbers joined by * and /, or a
// bracket group. Terms are contiguous, so the candidate's mask is its terms'
// sub-masks side by side.
#pragma once

#include "search/compiled_pass_tables.hpp"
#include "search/exact_value.hpp"
#include "search/pass_row.hpp"
#include "search/placement_order.hpp"

#include <array>
#include <cstddef>
#include <optional>

namespace morvane::MORVANE_KERNEL {
namespace {

struct Term {
  Table table;
  bool negative;
  int shift;  // of its sub-mask within the candidate's mask
};

// A candidate's terms for one placement, from the left.
struct Terms {
  int count = 0;
  std::array<Term, kMaxRowNumbers> list;  // the first `count` of them
  std::size_t ownTablesFrom = 0;          // the tables from here on are the placement's own
};

class PlacementTerms {
 public:
  PlacementTerms(MaskTables& tables, const PassRow& row) : tables_(tables), row_(row) {}

  // The candidate's terms for a placement (none: no brackets). A term that
  // holds one group is the same in every placement that has that group
  // without another in its term: it is kept for the whole pass. Terms of two
  // groups or more are the placement's own, built last so that they can be
  // dropped after it.
  Terms Build(const Placement* placement) {
    struct Atom {
      Table table;
      char sign;       // before it; '+' for the first
      int group = -1;  // its group's index in the placement, if it is one
    };
    std::array<Atom, kMaxRowNumbers> atoms;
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
        atoms[atomCount++] = {
            divided ? tables_.ReciprocalTable(k, last) : tables_.GroupTable(k, last), sign, group};
        ++group;
      } else {
        while (last + 1 < count && IsProduct(row_.signs[last]) && !groupAt(last + 1)) ++last;
        atoms[atomCount++] = {tables_.RunTable(k, last, divided), sign};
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
    const auto product = [&](const Span& span) {
      Table table = atoms[span.first].table;
      for (int a = span.first + 1; a < span.end; ++a)
        table = tables_.ProductTable(table, atoms[a].table);
      return table;
    };
    const auto keptForThePass = [](const Span& span) {
      return span.groups == 1 && span.end - span.first > 1;
    };
    for (int t = 0; t < terms.count; ++t) {
      const Span& span = spans[t];
      terms.list[t].negative = atoms[span.first].sign == '-';
      if (keptForThePass(span)) {
        const NumberGroup& g = placement->groups[span.group];
        std::optional<Table>& kept = oneGroupTerms_[g.first][g.last];
        if (!kept) kept = product(span);
        terms.list[t].table = *kept;
      }
    }
    terms.ownTablesFrom = tables_.End();
    for (int t = 0; t < terms.count; ++t) {
      const Span& span = spans[t];
      if (!keptForThePass(span)) terms.list[t].table = product(span);  // one atom, or groups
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
  std::array<std::array<std::optional<Table>, kMaxRowNumbers>, kMaxRowNumbers> oneGroupTerms_{};
};

}  // namespace
}  // namespace morvane::MORVANE_KERNEL
