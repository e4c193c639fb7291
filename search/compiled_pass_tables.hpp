// SPDX-License-Identifier: MIT
// Part of the compiled pass (see compiled_pass_bounds.hpp): the tables over
// factorial sub-masks. Every part of a candidate (each run of * and /
// between numbers, each bracket group and its reciprocal) gets a table with
// one entry per sub-mask of its own numbers' marks. In a table over two
// parts side by side, the left one's mark bits are the higher.
#pragma once

#include "search/compiled_pass_bounds.hpp"
#include "search/exact_value.hpp"
#include "search/factorials.hpp"
#include "search/pass_row.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace morvane::MORVANE_KERNEL {
namespace {

// A table: entries offset to offset + 2^bits - 1 of the store, entry s for
// the sub-mask s.
struct Table {
  std::uint32_t offset;
  int bits;
};

inline bool IsProduct(char sign) { return sign == '*' || sign == '/'; }

// Where the tables' entries go: each entry whole, and its value and error
// side by side as the sums' loops read them, NaN where a divisor is, or may
// be, zero.
struct TableStore {
  std::vector<Bounded> entries;
  std::vector<double> values;
  std::vector<double> errors;
  // At each table's first entry: the largest denominator of its entries,
  // infinity if any has a divisor that is, or may be, zero.
  std::vector<double> largestDenominators;

  void clear() {
    entries.clear();
    values.clear();
    errors.clear();
    largestDenominators.clear();
  }
};

// The tables of one pass, each built on first use and kept for the pass.
// Their entries go to a store that the caller keeps from pass to pass, so
// that a pass allocates nothing once its thread has run one.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class MaskTables {
 public:
  // The first `markable` numbers of the row may carry a mark.
  MaskTables(const PassRow& row, int markable, TableStore& store)
      : row_(row), markable_(markable), entries_(store.entries), store_(store) {
    for (int k = 0; k < row.count; ++k) numbers_[k] = NumberTable(k);
  }

  // Numbers first..last joined by * and /; when `divided`, the run stands
  // after a "/" and its first number divides.
  Table RunTable(int first, int last, bool divided) {
    std::optional<Table>& kept = runs_[first][last][divided];
    if (!kept) kept = BuildRun(first, last, divided);
    return *kept;
  }

  // The sum of numbers first..last, as a bracket group holds them: the sum
  // up to its last term's start, which other groups share, and that term.
  Table GroupTable(int first, int last) {
    std::optional<Table>& kept = groups_[first][last];
    if (!kept) kept = BuildGroup(first, last);
    return *kept;
  }

  Table ReciprocalTable(int first, int last) {
    std::optional<Table>& kept = reciprocals_[first][last];
    if (!kept) kept = Map(GroupTable(first, last), Reciprocal);
    return *kept;
  }

  // The product of two parts standing side by side, a left of b.
  Table ProductTable(Table a, Table b) { return Outer(a, b, Multiply); }

  const Bounded& At(const Table& table, std::uint32_t s) const {
    return entries_[table.offset + s];
  }
  const double* Values(const Table& table) const { return &store_.values[table.offset]; }
  const double* Errors(const Table& table) const { return &store_.errors[table.offset]; }
  double LargestDenominator(const Table& table) const {
    return store_.largestDenominators[table.offset];
  }

 private:
  // A table of 2^bits entries at the end of the store, which the caller
  // appends; room for them is made first, so entries read meanwhile stay put.
  // (Appending measured a quarter faster than writing through a pointer into
  // a store grown ahead.)
  Table NewTable(int bits) {
    const std::size_t needed = entries_.size() + (std::size_t{1} << bits);
    if (needed > entries_.capacity()) entries_.reserve(std::max(needed, 2 * entries_.capacity()));
    return {static_cast<std::uint32_t>(entries_.size()), bits};
  }

  // A table once its entries are appended, with their values and errors.
  Table Finished(Table table) {
    const std::size_t end = entries_.size();
    store_.values.resize(end);
    store_.errors.resize(end);
    store_.largestDenominators.resize(end);
    double largest = 0;
    for (std::size_t i = table.offset; i < end; ++i) {
      const bool known = entries_[i].status == kKnown;
      store_.values[i] = known ? entries_[i].value : kNaN;
      store_.errors[i] = known ? entries_[i].error : kNaN;
      largest = known ? std::max(largest, entries_[i].denominator) : INFINITY;
    }
    store_.largestDenominators[table.offset] = largest;
    return table;
  }

  Table NumberTable(int k) {
    const int bits = k < markable_ ? 1 : 0;
    const Table table = NewTable(bits);
    entries_.push_back({static_cast<double>(row_.numbers[k]), 0, 1, kKnown});
    if (bits == 1) {
      // Exact: every factorial up to 22! is a double.
      entries_.push_back({static_cast<double>(Factorial(row_.numbers[k])), 0, 1, kKnown});
    }
    return Finished(table);
  }

  // Entry (i, j) of the result is combine(a's entry i, b's entry j).
  template <class Combine>
  Table Outer(Table a, Table b, Combine combine) {
    const Table result = NewTable(a.bits + b.bits);
    const Bounded* const left = &At(a, 0);
    const Bounded* const right = &At(b, 0);
    const std::uint32_t rightSize = 1u << b.bits;
    for (std::uint32_t i = 0; i < (1u << a.bits); ++i) {
      for (std::uint32_t j = 0; j < rightSize; ++j) entries_.push_back(combine(left[i], right[j]));
    }
    return Finished(result);
  }

  template <class Transform>
  Table Map(Table a, Transform transform) {
    const Table result = NewTable(a.bits);
    const Bounded* const from = &At(a, 0);
    for (std::uint32_t i = 0; i < (1u << a.bits); ++i) entries_.push_back(transform(from[i]));
    return Finished(result);
  }

  Table BuildRun(int first, int last, bool divided) {
    if (first == last) {
      if (!divided) return numbers_[first];
      return Map(numbers_[first], [](const Bounded& n) {
        return DivideByNumber({1, 0, 1, kKnown}, n);
      });
    }
    const Table head = RunTable(first, last - 1, divided);
    return row_.signs[last - 1] == '*' ? Outer(head, numbers_[last], Multiply)
                                       : Outer(head, numbers_[last], DivideByNumber);
  }

  Table BuildGroup(int first, int last) {
    int start = last;  // of the last term
    while (start > first && IsProduct(row_.signs[start - 1])) --start;
    if (start == first) return RunTable(first, last, false);
    const Table head = GroupTable(first, start - 1);
    const Table term = RunTable(start, last, false);
    return row_.signs[start - 1] == '+' ? Outer(head, term, Add) : Outer(head, term, Subtract);
  }

  template <class T>
  using ByFirstAndLast = std::array<std::array<T, kMaxRowNumbers>, kMaxRowNumbers>;

  const PassRow& row_;
  const int markable_;
  std::vector<Bounded>& entries_;
  TableStore& store_;
  std::array<Table, kMaxRowNumbers> numbers_{};
  ByFirstAndLast<std::array<std::optional<Table>, 2>> runs_{};
  ByFirstAndLast<std::optional<Table>> groups_{};
  ByFirstAndLast<std::optional<Table>> reciprocals_{};
};

}  // namespace
}  // namespace morvane::MORVANE_KERNEL
