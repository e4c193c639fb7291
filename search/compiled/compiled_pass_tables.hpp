// SPDX-License-Identifier: MIT
// Part of the compiled pass (see compiled_pass_bounds.hpp): the tables over
// factorial sub-masks. Every part of a candidate (each run of * and /
// between numbers, each bracket group and its reciprocal) gets a table with
// one entry per sub-mask of its own numbers' marks. In a table over two
// parts side by side, the left one's mark bits are the higher.
#pragma once

#include "search/compiled/compiled_pass_bounds.hpp"
#include "search/exact_value.hpp"
#include "search/factorials.hpp"
#include "search/pass_row.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace morvane::MORVANE_KERNEL {
namespace {

// A table: entries offset to offset + 2^bits - 1 of its level of the store,
// entry s for the sub-mask s.
struct Table {
  std::uint32_t offset;
  int bits;
  int level = 0;
};

inline bool IsProduct(char sign) { return sign == '*' || sign == '/'; }

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Where the tables go, kept from pass to pass on each thread. A table over
// numbers first..last depends on the signs between them alone, so it is
// kept in level `last` for the passes after, as long as none of those signs
// changes; the passes of a run change the last signs most often.
class TableStore {
 public:
  // Each entry whole, and its value and error side by side as the sums'
  // loops read them, NaN where a divisor is, or may be, zero.
  struct Level {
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

  template <class T>
  using ByFirstAndLast = std::array<std::array<T, kMaxRowNumbers>, kMaxRowNumbers>;

  // The tables built so far, by what they hold.
  struct Kept {
    std::array<std::optional<Table>, kMaxRowNumbers> numbers;
    ByFirstAndLast<std::array<std::optional<Table>, 2>> runs;  // by whether divided
    ByFirstAndLast<std::optional<Table>> groups;
    ByFirstAndLast<std::optional<Table>> reciprocals;
    // By the term's last number, then by its group.
    std::array<ByFirstAndLast<std::optional<Table>>, kMaxRowNumbers> oneGroupTerms;
  };

  // Makes ready for a pass over `row`: drops every table that depends on a
  // sign that differs from the pass before.
  void BeginPass(const PassRow& row, int markable) {
    int keptLevels = 0;
    if (row.count == row_.count && markable == markable_ && row.numbers == row_.numbers) {
      keptLevels = 1;
      while (keptLevels < row.count && row.signs[keptLevels - 1] == row_.signs[keptLevels - 1])
        ++keptLevels;
    }
    for (int level = keptLevels; level < kMaxRowNumbers; ++level) {
      if (!levels_[level].entries.empty()) DropLevel(level);
    }
    row_ = row;
    markable_ = markable;
  }

  Level& level(int l) { return levels_[l]; }
  const Level& level(int l) const { return levels_[l]; }
  Kept& kept() { return kept_; }

 private:
  void DropLevel(int last) {
    levels_[last].clear();
    kept_.numbers[last].reset();
    for (int first = 0; first <= last; ++first) {
      kept_.runs[first][last] = {};
      kept_.groups[first][last].reset();
      kept_.reciprocals[first][last].reset();
    }
    kept_.oneGroupTerms[last] = {};
  }

  std::array<Level, kMaxRowNumbers> levels_;
  Kept kept_;
  // The row of the pass before; a row of no numbers keeps nothing.
  PassRow row_;
  int markable_ = -1;
};

// The tables of one pass, each built on first use and kept as long as its
// store keeps it. A pass allocates nothing once its thread has run one.
class MaskTables {
 public:
  // The first `markable` numbers of the row may carry a mark.
  MaskTables(const PassRow& row, int markable, TableStore& store)
      : row_(row), markable_(markable), store_(store), kept_(store.kept()) {
    store.BeginPass(row, markable);
  }

  // Numbers first..last joined by * and /; when `divided`, the run stands
  // after a "/" and its first number divides.
  Table RunTable(int first, int last, bool divided) {
    std::optional<Table>& kept = kept_.runs[first][last][divided];
    if (!kept) kept = BuildRun(first, last, divided);
    return *kept;
  }

  // The sum of numbers first..last, as a bracket group holds them: the sum
  // up to its last term's start, which other groups share, and that term.
  Table GroupTable(int first, int last) {
    std::optional<Table>& kept = kept_.groups[first][last];
    if (!kept) kept = BuildGroup(first, last);
    return *kept;
  }

  Table ReciprocalTable(int first, int last) {
    std::optional<Table>& kept = kept_.reciprocals[first][last];
    if (!kept) kept = Map(GroupTable(first, last), Reciprocal, last);
    return *kept;
  }

  // A term of one group and the runs of * and / beside it, its last number
  // `last`: the product of its atoms, from the left. The group and the term's
  // last number tell it: the signs before them say where it starts.
  Table OneGroupTerm(const NumberGroup& group, int last, std::span<const Table> atoms) {
    std::optional<Table>& kept = kept_.oneGroupTerms[last][group.first][group.last];
    if (!kept) {
      Table table = atoms[0];
      for (std::size_t a = 1; a < atoms.size(); ++a) table = Outer(table, atoms[a], Multiply, last);
      kept = table;
    }
    return *kept;
  }

  const Bounded& At(const Table& table, std::uint32_t s) const {
    return store_.level(table.level).entries[table.offset + s];
  }
  const double* Values(const Table& table) const {
    return &store_.level(table.level).values[table.offset];
  }
  const double* Errors(const Table& table) const {
    return &store_.level(table.level).errors[table.offset];
  }
  double LargestDenominator(const Table& table) const {
    return store_.level(table.level).largestDenominators[table.offset];
  }

 private:
  // A table of 2^bits entries at the end of a level, which the caller
  // appends; room for them is made first, so entries read meanwhile stay put.
  // (Appending measured a quarter faster than writing through a pointer into
  // a store grown ahead.)
  Table NewTable(int bits, int level) {
    std::vector<Bounded>& entries = store_.level(level).entries;
    const std::size_t needed = entries.size() + (std::size_t{1} << bits);
    if (needed > entries.capacity()) entries.reserve(std::max(needed, 2 * entries.capacity()));
    return {static_cast<std::uint32_t>(entries.size()), bits, level};
  }

  // A table once its entries are appended, with their values and errors.
  Table Finished(Table table) {
    TableStore::Level& level = store_.level(table.level);
    const std::size_t end = level.entries.size();
    level.values.resize(end);
    level.errors.resize(end);
    level.largestDenominators.resize(end);
    double largest = 0;
    for (std::size_t i = table.offset; i < end; ++i) {
      const Bounded& entry = level.entries[i];
      const bool known = entry.status == kKnown;
      level.values[i] = known ? entry.value : kNaN;
      level.errors[i] = known ? entry.error : kNaN;
      largest = known ? std::max(largest, entry.denominator) : INFINITY;
    }
    level.largestDenominators[table.offset] = largest;
    return table;
  }

  Table NumberTable(int k) {
    std::optional<Table>& kept = kept_.numbers[k];
    if (kept) return *kept;
    const int bits = k < markable_ ? 1 : 0;
    const Table table = NewTable(bits, k);
    std::vector<Bounded>& entries = store_.level(k).entries;
    entries.push_back({static_cast<double>(row_.numbers[k]), 0, 1, kKnown});
    if (bits == 1) {
      // Exact: every factorial up to 22! is a double.
      entries.push_back({static_cast<double>(Factorial(row_.numbers[k])), 0, 1, kKnown});
    }
    kept = Finished(table);
    return *kept;
  }

  // Entry (i, j) of the result is combine(a's entry i, b's entry j).
  template <class Combine>
  Table Outer(Table a, Table b, Combine combine, int level) {
    const Table result = NewTable(a.bits + b.bits, level);
    std::vector<Bounded>& entries = store_.level(level).entries;
    const Bounded* const left = &At(a, 0);
    const Bounded* const right = &At(b, 0);
    const std::uint32_t rightSize = 1u << b.bits;
    for (std::uint32_t i = 0; i < (1u << a.bits); ++i) {
      for (std::uint32_t j = 0; j < rightSize; ++j) entries.push_back(combine(left[i], right[j]));
    }
    return Finished(result);
  }

  template <class Transform>
  Table Map(Table a, Transform transform, int level) {
    const Table result = NewTable(a.bits, level);
    std::vector<Bounded>& entries = store_.level(level).entries;
    const Bounded* const from = &At(a, 0);
    for (std::uint32_t i = 0; i < (1u << a.bits); ++i) entries.push_back(transform(from[i]));
    return Finished(result);
  }

  Table BuildRun(int first, int last, bool divided) {
    if (first == last) {
      if (!divided) return NumberTable(first);
      return Map(
          NumberTable(first),
          [](const Bounded& n) {
            return DivideByNumber({1, 0, 1, kKnown}, n);
          },
          first);
    }
    const Table head = RunTable(first, last - 1, divided);
    return row_.signs[last - 1] == '*' ? Outer(head, NumberTable(last), Multiply, last)
                                       : Outer(head, NumberTable(last), DivideByNumber, last);
  }

  Table BuildGroup(int first, int last) {
    int start = last;  // of the last term
    while (start > first && IsProduct(row_.signs[start - 1])) --start;
    if (start == first) return RunTable(first, last, false);
    const Table head = GroupTable(first, start - 1);
    const Table term = RunTable(start, last, false);
    return row_.signs[start - 1] == '+' ? Outer(head, term, Add, last)
                                        : Outer(head, term, Subtract, last);
  }

  const PassRow& row_;
  const int markable_;
  TableStore& store_;
  TableStore::Kept& kept_;
};

}  // namespace
}  // namespace morvane::MORVANE_KERNEL
