// SPDX-License-Identifier: MIT
// The compiled pass, built once per processor kind: the file that includes it
// names the build's namespace in MORVANE_KERNEL. Built without contracting
// floating-point expressions, so every rounding is the one written here.
//
// A candidate is a sum of signed terms; a term a product or quotient of atoms;
// an atom a number (or its factorial) or a bracket group; a group a sum of
// terms of numbers. Every part gets a table over the factorial marks of its
// own numbers, each entry a value with a rigorous error bound. Mask bits run
// from the row's largest number down and terms are contiguous, so the mask of
// a candidate is its terms' sub-masks side by side: one placement's values
// for every mask are its terms' tables summed term by term, in mask order.

#include "search/reference/bracket_placers.hpp"
#include "search/hit_line_kind.hpp"
#include "search/compiled_pass.hpp"
#include "search/exact_value.hpp"
#include "search/factorials.hpp"
#include "search/placement_order.hpp"
#include "search/variant_pass.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#if !defined(MORVANE_KERNEL)
#error "MORVANE_KERNEL names the namespace of this build"
#endif

namespace morvane::MORVANE_KERNEL {
namespace {

constexpr int kMostMasks = 256;  // 2^8 factorial marks on the row 10..1

// Every bound computed in floating point is widened by this factor: far more
// than the few roundings that computed it.
constexpr double kWiden = 1 + 0x1p-44;

// Summing up to 16 values one after another errs by less than this times the
// sum of their magnitudes.
constexpr double kSumErrorFactor = 0x1p-49;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum Status : std::uint8_t { kKnown = 0, kZeroDivisor = 1, kUncertain = 2 };

// A value known to lie within `error` of `value`; the exact value's
// denominator in lowest terms is at most `denominator`.
struct Bounded {
  double value = 0;
  double error = 0;
  double denominator = 1;
  Status status = kKnown;  // anything else: a divisor that is, or may be, zero
};

// a * b - p, exactly, for p the rounded product of a and b.
inline double ProductError(double a, double b, double p) {
#if defined(__FMA__)
  return std::fma(a, b, -p);
#else
  // Dekker's product: exact while no partial product overflows, which no row
  // comes near.
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double ca = kSplit * a;
  const double aHigh = ca - (ca - a);
  const double aLow = a - aHigh;
  const double cb = kSplit * b;
  const double bHigh = cb - (cb - b);
  const double bLow = b - bHigh;
  return ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
#endif
}

// a - q * b, exactly, for q the rounded quotient of a and b.
inline double DivisionRemainder(double a, double b, double q) {
#if defined(__FMA__)
  return std::fma(-q, b, a);
#else
  // q * b lies within a factor two of a, so a - p is exact; the remainder
  // itself is representable, so the last difference is exact too.
  const double p = q * b;
  return (a - p) - ProductError(q, b, p);
#endif
}

// An exact whole value has denominator one, whatever the bound said.
// Branch-free: whether it holds is as unpredictable as the values.
inline Bounded Settled(Bounded x) {
  const bool whole = (x.error == 0) & (x.value == std::nearbyint(x.value));
  x.denominator = whole ? 1.0 : x.denominator;
  return x;
}

inline Bounded Multiply(const Bounded& a, const Bounded& b) {
  const double product = a.value * b.value;
  const double rounding = std::fabs(ProductError(a.value, b.value, product));
  const double error =
      (rounding + std::fabs(a.value) * b.error + std::fabs(b.value) * a.error + a.error * b.error) *
      kWiden;
  return Settled({product, error, a.denominator * b.denominator, std::max(a.status, b.status)});
}

// b is a number of the row or its factorial: exact, whole and positive.
inline Bounded DivideByNumber(const Bounded& a, const Bounded& b) {
  const double quotient = a.value / b.value;
  const double remainder = DivisionRemainder(a.value, b.value, quotient);
  const double error = (std::fabs(remainder) + a.error) / b.value * kWiden;
  return Settled({quotient, error, a.denominator * b.value, a.status});
}

inline Bounded Add(const Bounded& a, const Bounded& b) {
  const double sum = a.value + b.value;
  const double bPart = sum - a.value;
  const double rounding = (a.value - (sum - bPart)) + (b.value - bPart);  // two-sum
  const double error = (std::fabs(rounding) + a.error + b.error) * kWiden;
  return Settled({sum, error, a.denominator * b.denominator, std::max(a.status, b.status)});
}

inline Bounded Subtract(const Bounded& a, const Bounded& b) {
  return Add(a, {-b.value, b.error, b.denominator, b.status});
}

// 1 / g for a bracket group g.
inline Bounded Reciprocal(const Bounded& g) {
  if (g.status != kKnown) return g;
  if (g.value == 0 && g.error == 0) return {0, 0, 1, kZeroDivisor};
  const double magnitude = std::fabs(g.value);
  if (magnitude <= 2 * g.error) return {0, 0, 1, kUncertain};  // zero may lie within
  const double reciprocal = 1 / g.value;
  const double remainder = DivisionRemainder(1, g.value, reciprocal);
  const double error =
      (std::fabs(remainder) / magnitude + g.error / (magnitude * (magnitude - g.error))) * kWiden;
  // g = p / q in lowest terms: 1 / g has denominator |p| = |g| q.
  const double denominator = (magnitude + g.error) * g.denominator * kWiden;
  return Settled({reciprocal, error, denominator, kKnown});
}

// A table: entry s for the sub-mask s of the part's own numbers.
struct Table {
  std::uint32_t offset = 0;
  int bits = 0;
};

// The lowest double at or below a whole number, and the highest at or above.
double DoubleAtOrBelow(std::int64_t n) {
  const double d = static_cast<double>(n);
  if (d >= 0x1p63 || static_cast<std::int64_t>(d) > n) return std::nextafter(d, -INFINITY);
  return d;
}
double DoubleAtOrAbove(std::int64_t n) {
  const double d = static_cast<double>(n);
  if (d < 0x1p63 && static_cast<std::int64_t>(d) < n) return std::nextafter(d, INFINITY);
  return d;
}

bool IsProduct(char sign) { return sign == '*' || sign == '/'; }

// The inner loops of the sums over masks, written so that they vectorise.
void AddTo(const double* __restrict from, double* __restrict to, int count, double add) {
  for (int i = 0; i < count; ++i) to[i] = from[i] + add;
}
void AddInPlace(double* values, int count, double add) {
  for (int i = 0; i < count; ++i) values[i] += add;
}

// The tables of a pass, kept from pass to pass on each thread: a pass
// allocates nothing once its thread has run one.
struct TableStore {
  std::vector<Bounded> entries;
  std::vector<Table> tables;
};

TableStore& ThreadTableStore() {
  thread_local TableStore store;
  store.entries.clear();
  store.tables.clear();
  return store;
}

class Pass {
 public:
  Pass(const RunSettings& run, std::uint32_t signCode, TableStore& store)
      : run_(run), entries_(store.entries), tables_(store.tables) {
    ReadRow(signCode);
    for (auto& byLast : runs_) {
      for (auto& byLead : byLast) byLead.fill(-1);
    }
    for (auto& byLast : groups_) byLast.fill(-1);
    for (auto& byLast : reciprocals_) byLast.fill(-1);
    for (auto& byLast : oneGroupTerms_) byLast.fill(-1);
    for (int k = 0; k < count_; ++k) numberTables_[k] = NumberTable(k);
  }

  PassOutcome Run() {
    const bool factorials = run_.options.factorials;
    if (run_.plainPass || run_.factorialOnlyPass) Section(nullptr, LineKindOf(0, factorials));
    const bool pairBoxes[] = {run_.options.onePair, run_.options.twoPairs, run_.options.threePairs};
    for (int pairs = 1; pairs <= 3; ++pairs) {
      if (pairBoxes[pairs - 1]) Sections(pairs, LineKindOf(pairs, factorials));
    }
    return std::move(outcome_);
  }

  // Only the candidate of one placement (none when it has no pair) and mask.
  std::optional<HitLine> RunOne(const Placement& placement, std::uint32_t mask) {
    const HitLineKind& kind = LineKindOf(placement.count, run_.options.factorials);
    Section(placement.count == 0 ? nullptr : &placement, kind, mask);
    if (outcome_.hits.empty()) return std::nullopt;
    return outcome_.hits.front();
  }

 private:
  struct Term {
    Table table;
    bool negative = false;
    int shift = 0;  // of its sub-mask within the candidate's mask
  };

  // The row's numbers, signs and text, as the text pass has them.
  void ReadRow(std::uint32_t signCode) {
    if (run_.templateLength > kTextBufferSize) throw std::length_error("template too long");
    length_ = run_.templateLength;
    std::copy_n(run_.templateText.begin(), length_, pristine_.begin());
    char* text = pristine_.data();
    SubstituteSigns(text, length_, signCode, run_.signSlotCount);
    if (!run_.options.factorials) std::replace(text, text + length_, 'f', ' ');
    markers_ = FindBracketMarkers(text, length_);
    slots_ = FindFactorialSlots(text, length_);
    for (int slot = 0; slot < slots_.count; ++slot) {
      factorialDigitCounts_[slot] = static_cast<std::size_t>(FactorialText(
          factorialDigits_[slot].data(), static_cast<std::uint8_t>(slots_.numbers[slot])));
    }
    factorialBits_ = run_.options.factorials ? run_.factorialSlotCount : 0;

    // A '#' belongs to the number after it, a '%' to the number before it.
    for (int i = 0; i < length_; ++i) {
      const char c = text[i];
      if (c >= '0' && c <= '9') {
        if (i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9') continue;
        if (count_ == kMaxRowNumbers) throw std::length_error("row too long");
        int n = 0;
        for (int k = i; text[k] >= '0' && text[k] <= '9'; ++k) n = n * 10 + (text[k] - '0');
        rowNumbers_[count_++] = n;
      } else if (c == '#' && count_ < kMaxRowNumbers) {
        openingAt_[count_] = static_cast<std::uint8_t>(i);
      } else if (count_ == 0) {
        continue;  // nothing to close or to follow yet
      } else if (c == '%') {
        closingAt_[count_ - 1] = static_cast<std::uint8_t>(i);
      } else if (c == '+' || c == '-' || c == '*' || c == '/') {
        signs_[count_ - 1] = c;
      }
    }
  }

  // ---- Tables ----

  // A table of 2^bits entries at the end of the store, which the caller
  // appends; room for them is made first, so entries read meanwhile stay put.
  // (Appending measured a quarter faster than writing through a pointer into
  // a store grown ahead.)
  Table NewTable(int bits) {
    const std::size_t needed = entries_.size() + (std::size_t{1} << bits);
    if (needed > entries_.capacity()) entries_.reserve(std::max(needed, 2 * entries_.capacity()));
    return {static_cast<std::uint32_t>(entries_.size()), bits};
  }

  Bounded& At(const Table& table, std::uint32_t s) { return entries_[table.offset + s]; }

  Table NumberTable(int k) {
    const int bits = k < factorialBits_ ? 1 : 0;
    const Table table = NewTable(bits);
    entries_.push_back({static_cast<double>(rowNumbers_[k]), 0, 1, kKnown});
    if (bits == 1) {
      double factorial = 1;
      for (int i = 2; i <= rowNumbers_[k]; ++i) factorial *= i;  // exact up to 18!
      entries_.push_back({factorial, 0, 1, kKnown});
    }
    return table;
  }

  // Entry (a, b) of the result is combine(a's entry, b's entry): a's numbers
  // stand left of b's, so their mark bits are the higher ones.
  template <class Combine>
  Table Outer(Table a, Table b, Combine combine) {
    const Table result = NewTable(a.bits + b.bits);
    const Bounded* const left = &At(a, 0);
    const Bounded* const right = &At(b, 0);
    const std::uint32_t rightSize = 1u << b.bits;
    for (std::uint32_t i = 0; i < (1u << a.bits); ++i) {
      for (std::uint32_t j = 0; j < rightSize; ++j) entries_.push_back(combine(left[i], right[j]));
    }
    return result;
  }

  template <class Transform>
  Table Map(Table a, Transform transform) {
    const Table result = NewTable(a.bits);
    const Bounded* const from = &At(a, 0);
    for (std::uint32_t i = 0; i < (1u << a.bits); ++i) entries_.push_back(transform(from[i]));
    return result;
  }

  // Keeps a table for the rest of the pass, under its memo slot.
  Table Remember(int& memo, Table table) {
    memo = static_cast<int>(tables_.size());
    tables_.push_back(table);
    return table;
  }

  // Numbers first..last joined by * and /; when `divided`, the run stands
  // after a "/" and its first number divides.
  Table RunTable(int first, int last, bool divided) {
    int& memo = runs_[first][last][divided];
    if (memo >= 0) return tables_[memo];
    Table table;
    if (first == last) {
      table = divided ? Map(numberTables_[first],
                            [](const Bounded& n) {
                              return DivideByNumber({1, 0, 1, kKnown}, n);
                            })
                      : numberTables_[first];
    } else {
      const Table head = RunTable(first, last - 1, divided);
      table = signs_[last - 1] == '*' ? Outer(head, numberTables_[last], Multiply)
                                      : Outer(head, numberTables_[last], DivideByNumber);
    }
    return Remember(memo, table);
  }

  // The sum of numbers first..last, as a bracket group holds them: the sum
  // up to its last term's start, which other groups share, and that term.
  Table GroupTable(int first, int last) {
    int& memo = groups_[first][last];
    if (memo >= 0) return tables_[memo];
    int start = last;  // of the last term
    while (start > first && IsProduct(signs_[start - 1])) --start;
    if (start == first) return Remember(memo, RunTable(first, last, false));
    const Table head = GroupTable(first, start - 1);
    const Table term = RunTable(start, last, false);
    return Remember(
        memo, signs_[start - 1] == '+' ? Outer(head, term, Add) : Outer(head, term, Subtract));
  }

  Table ReciprocalTable(int first, int last) {
    int& memo = reciprocals_[first][last];
    if (memo >= 0) return tables_[memo];
    const Table table = Map(GroupTable(first, last), Reciprocal);
    return Remember(memo, table);
  }

  // The candidate's terms for a placement (none: no brackets), left to right.
  // A term that holds one group is the same in every placement that has
  // that group without another in its term: it is kept for the whole pass.
  // Terms of two groups or more are the placement's own, built last so that
  // they can be dropped after it.
  int BuildTerms(const Placement* placement) {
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
    for (int k = 0; k < count_;) {
      const char sign = k == 0 ? '+' : signs_[k - 1];
      const bool divided = sign == '/';
      int last = k;
      if (groupAt(k)) {
        last = placement->groups[group].last;
        atoms[atomCount++] = {divided ? ReciprocalTable(k, last) : GroupTable(k, last), sign,
                              group};
        ++group;
      } else {
        while (last + 1 < count_ && IsProduct(signs_[last]) && !groupAt(last + 1)) ++last;
        atoms[atomCount++] = {RunTable(k, last, divided), sign};
      }
      k = last + 1;
    }

    // Each term's atoms, from the left.
    struct Span {
      int first, end, groups, group;
    };
    std::array<Span, kMaxRowNumbers> spans;
    int termCount = 0;
    for (int a = 0; a < atomCount; ++a) {
      if (!IsProduct(atoms[a].sign)) spans[termCount++] = {a, a, 0, -1};
      Span& span = spans[termCount - 1];
      span.end = a + 1;
      if (atoms[a].group >= 0) {
        ++span.groups;
        span.group = atoms[a].group;
      }
    }
    const auto product = [&](const Span& span) {
      Table table = atoms[span.first].table;
      for (int a = span.first + 1; a < span.end; ++a)
        table = Outer(table, atoms[a].table, Multiply);
      return table;
    };
    for (int t = 0; t < termCount; ++t) {
      const Span& span = spans[t];
      terms_[t].negative = atoms[span.first].sign == '-';
      if (span.groups == 1 && span.end - span.first > 1) {
        const NumberGroup& g = placement->groups[span.group];
        int& memo = oneGroupTerms_[g.first][g.last];
        terms_[t].table = memo >= 0 ? tables_[memo] : Remember(memo, product(span));
      }
    }
    placementEntries_ = entries_.size();
    for (int t = 0; t < termCount; ++t) {
      const Span& span = spans[t];
      if (span.groups == 1 && span.end - span.first > 1) continue;
      terms_[t].table = product(span);  // a single atom, or two groups and more
    }

    int shift = 0;
    for (int t = termCount - 1; t >= 0; --t) {
      terms_[t].shift = shift;
      shift += terms_[t].table.bits;
    }
    return termCount;
  }

  // ---- Values for every mask ----

  // The candidate's value and error bound for every mask, in mask order; NaN
  // where a divisor is, or may be, zero.
  int SumTerms(int termCount) {
    // Terms that no mark touches are one constant for every mask: it starts the sum.
    values_[0] = 0;
    bounds_[0] = 0;
    for (int t = 0; t < termCount; ++t) {
      if (terms_[t].table.bits != 0) continue;
      values_[0] += TermValue(terms_[t], 0);
      bounds_[0] += TermBound(terms_[t], 0);
    }
    // From the last term to the first: each one's sub-mask is the next higher
    // bits, so its entries repeat the sum so far, each with its own value added.
    int size = 1;
    for (int t = termCount - 1; t >= 0; --t) {
      const Term& term = terms_[t];
      if (term.table.bits == 0) continue;
      const int entries = 1 << term.table.bits;
      if (size == 1) {  // the first term: one loop over its entries
        const double value = values_[0];
        const double bound = bounds_[0];
        for (int s = 0; s < entries; ++s) {
          values_[s] = value + TermValue(term, s);
          bounds_[s] = bound + TermBound(term, s);
        }
        size = entries;
        continue;
      }
      for (int s = entries - 1; s >= 1; --s) {
        AddTo(values_.data(), values_.data() + s * size, size, TermValue(term, s));
        AddTo(bounds_.data(), bounds_.data() + s * size, size, TermBound(term, s));
      }
      AddInPlace(values_.data(), size, TermValue(term, 0));  // last: it overwrites the sum so far
      AddInPlace(bounds_.data(), size, TermBound(term, 0));
      size *= entries;
    }
    return size;
  }

  // A term's signed value and its share of the sum's error bound; NaN where
  // a divisor is, or may be, zero.
  double TermValue(const Term& term, int s) {
    const Bounded& b = At(term.table, static_cast<std::uint32_t>(s));
    if (b.status != kKnown) return kNaN;
    return term.negative ? -b.value : b.value;
  }
  double TermBound(const Term& term, int s) {
    const Bounded& b = At(term.table, static_cast<std::uint32_t>(s));
    if (b.status != kKnown) return kNaN;
    return (b.error + kSumErrorFactor * std::fabs(b.value)) * kWiden;
  }

  // ---- Verdicts ----

  // Whether mask m's candidate is a hit: its exact value a whole number in
  // the range, then written to `whole`.
  bool Decide(const Placement* placement, int termCount, std::uint32_t m, const ValueRange& range,
              std::int64_t& whole) {
    const double value = values_[m];
    const double bound = bounds_[m];
    const double nearest = std::nearbyint(value);
    const double distance = std::fabs(value - nearest);
    if (distance > bound) return false;  // no whole number within reach (NaN goes on)
    const bool small = bound < 0.25 && std::fabs(nearest) < 0x1p62;
    if (small && !range.Contains(static_cast<std::int64_t>(nearest))) return false;

    Status status = kKnown;
    double denominator = 1;
    for (int t = 0; t < termCount; ++t) {
      const Term& term = terms_[t];
      const std::uint32_t s = (m >> term.shift) & ((1u << term.table.bits) - 1);
      const Bounded& b = At(term.table, s);
      status = std::max(status, b.status);
      denominator *= b.denominator;
    }
    if (status == kZeroDivisor) return false;  // never a hit
    // Another value p/q with q <= denominator lies at least 1/q from `nearest`.
    if (status == kKnown && small && (distance + bound) * denominator < 0.5) {
      whole = static_cast<std::int64_t>(nearest);
      return true;
    }
    const std::optional<std::int64_t> exact = ExactWholeValue(Structure(placement, m));
    if (!exact || !range.Contains(*exact)) return false;
    whole = *exact;
    return true;
  }

  CandidateStructure Structure(const Placement* placement, std::uint32_t m) const {
    CandidateStructure candidate;
    candidate.count = count_;
    for (int k = 0; k < count_; ++k) {
      std::int64_t n = rowNumbers_[k];
      if (k < factorialBits_ && ((m >> (factorialBits_ - 1 - k)) & 1)) {
        std::int64_t factorial = 1;
        for (std::int64_t i = 2; i <= n; ++i) factorial *= i;
        n = factorial;
      }
      candidate.numbers[k] = n;
      if (k + 1 < count_) candidate.signs[k] = signs_[k];
    }
    for (int g = 0; placement != nullptr && g < placement->count; ++g) {
      candidate.opensBefore[placement->groups[g].first] = true;
      candidate.closesAfter[placement->groups[g].last] = true;
    }
    return candidate;
  }

  // ---- Sections ----

  void Sections(int pairs, const HitLineKind& kind) {
    for (const Placement& placement : PlacementsOf(count_, pairs)) {
      ++outcome_.placements;
      Section(&placement, kind);
    }
  }

  // Every mask of one placement (none: no brackets), or only the mask `only`.
  void Section(const Placement* placement, const HitLineKind& kind, std::int64_t only = -1) {
    if (placement == nullptr) outcome_.placements = 1;
    const ValueRange range = kind.upperRange ? run_.UpperRange() : run_.LowerRange();
    const int termCount = BuildTerms(placement);
    const int size = SumTerms(termCount);
    outcome_.candidates += static_cast<std::uint64_t>(size);
    DecideMasks(placement, kind, range, termCount, size, only);
    entries_.resize(placementEntries_);
  }

  void DecideMasks(const Placement* placement, const HitLineKind& kind, const ValueRange& range,
                   int termCount, int size, std::int64_t only) {
    // The screen: whether mask m's interval holds a whole number of the
    // range, NaN included. It runs over all masks without a branch first,
    // since for most placements no mask passes it.
    const double low = DoubleAtOrBelow(range.low);
    const double high = DoubleAtOrAbove(range.high);
    const auto passes = [&](int m) {
      const double value = values_[m];
      const double bound = bounds_[m];
      return !((value + bound < low) | (value - bound > high) |
               (std::fabs(value - std::nearbyint(value)) > bound));
    };
    int anyPasses = 0;
    for (int m = 0; m < size; ++m) anyPasses |= static_cast<int>(passes(m));
    if (anyPasses == 0) return;

    // Those that pass, as bytes, then visited eight bytes at a time.
    alignas(8) std::array<std::uint8_t, kMostMasks + 8> passed{};
    for (int m = 0; m < size; ++m) passed[m] = static_cast<std::uint8_t>(passes(m));
    bool textReady = false;
    for (int first = 0; first < size; first += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, &passed[first], sizeof eight);
      for (; eight != 0; eight &= eight - 1) {
        const int m = first + std::countr_zero(eight) / 8;
        std::int64_t whole = 0;
        if ((only >= 0 && m != only) ||
            !Decide(placement, termCount, static_cast<std::uint32_t>(m), range, whole)) {
          continue;
        }
        if (!textReady) {
          PlaceBrackets(placement);
          textReady = true;
        }
        RecordHit(kind, static_cast<std::uint32_t>(m), whole);
      }
    }
  }

  // ---- Result lines ----

  // The placement's text, exactly as the placers write it, every factorial
  // slot blank.
  void PlaceBrackets(const Placement* placement) {
    std::copy_n(pristine_.begin(), length_, placed_.begin());
    char* text = placed_.data();
    for (int slot = 0; slot < slots_.count; ++slot) text[slots_.positions[slot]] = ' ';
    placedLength_ = static_cast<int>(std::strlen(text));
    if (placement == nullptr) {
      std::replace(text, text + length_, '#', ' ');
      std::replace(text, text + length_, '%', ' ');
      return;
    }
    BracketPositions positions{};
    for (int g = 0; g < placement->count; ++g) {
      positions[2 * g] = openingAt_[placement->groups[g].first];
      positions[2 * g + 1] = closingAt_[placement->groups[g].last];
    }
    switch (placement->count) {
      case 1:
        PlaceOnePair(text, markers_, positions);
        break;
      case 2:
        PlaceTwoPairs(text, markers_, positions);
        break;
      default:
        PlaceThreePairs(text, markers_, positions);
        break;
    }
  }

  bool Marked(std::uint32_t mask, int slot) const {
    const int bit = run_.factorialSlotCount - 1 - slot;
    return bit >= 0 && ((mask >> bit) & 1) != 0;
  }

  // The line the text pass writes: the placed text with the mask's marks,
  // then with every marked number replaced by its factorial's digits.
  void RecordHit(const HitLineKind& kind, std::uint32_t mask, std::int64_t value) {
    // Written into one buffer first: the line is then allocated once.
    // Room for the tag, two texts (the second with up to seven more digits
    // per slot), two " = " and the value.
    std::array<char, 8 + 2 * kTextBufferSize + 7 * kTextBufferSize + 32> buffer;
    char* out = buffer.data();
    const auto put = [&out](const char* from, std::size_t count) {
      std::memcpy(out, from, count);
      out += count;
    };
    const char* placed = placed_.data();
    const auto placedLength = static_cast<std::size_t>(placedLength_);
    put(kind.tag, std::strlen(kind.tag));
    const bool factorials = run_.options.factorials;
    if (factorials && kind.showsMarkedText) {
      char* const marked = out;
      put(placed, placedLength);
      for (int slot = 0; slot < slots_.count; ++slot) {
        if (Marked(mask, slot)) marked[slots_.positions[slot]] = '!';
      }
      put(" = ", 3);
    }
    std::size_t from = 0;
    for (int slot = 0; factorials && slot < slots_.count; ++slot) {
      if (!Marked(mask, slot)) continue;
      put(placed + from, slots_.numberStarts[slot] - from);
      put(factorialDigits_[slot].data(), factorialDigitCounts_[slot]);
      from = slots_.positions[slot] + std::size_t{1};
    }
    put(placed + from, placedLength - from);
    put(" = ", 3);
    out = std::to_chars(out, buffer.data() + buffer.size(), value).ptr;
    outcome_.hits.push_back({std::string(buffer.data(), out), kind.hitKinds});
  }

  const RunSettings& run_;
  int length_ = 0;
  int count_ = 0;          // numbers in the row
  int factorialBits_ = 0;  // numbers that may carry a mark, from the left
  std::array<int, kMaxRowNumbers> rowNumbers_{};
  std::array<char, kMaxRowNumbers> signs_{};
  std::array<std::uint8_t, kMaxRowNumbers> openingAt_{};  // of each number's '#'
  std::array<std::uint8_t, kMaxRowNumbers> closingAt_{};  // of each number's '%'
  TextBuffer pristine_{};
  TextBuffer placed_{};
  int placedLength_ = 0;                                                 // without its NUL
  std::array<std::array<char, 20>, kTextBufferSize> factorialDigits_{};  // of each slot's number
  std::array<std::size_t, kTextBufferSize> factorialDigitCounts_{};
  BracketMarkers markers_;
  FactorialSlots slots_;

  std::vector<Bounded>& entries_;
  std::size_t placementEntries_ = 0;  // where the placement's own tables begin
  std::vector<Table>& tables_;
  std::array<Table, kMaxRowNumbers> numberTables_{};
  std::array<std::array<std::array<int, 2>, kMaxRowNumbers>, kMaxRowNumbers> runs_{};
  std::array<std::array<int, kMaxRowNumbers>, kMaxRowNumbers> groups_{};
  std::array<std::array<int, kMaxRowNumbers>, kMaxRowNumbers> reciprocals_{};
  std::array<std::array<int, kMaxRowNumbers>, kMaxRowNumbers> oneGroupTerms_{};
  std::array<Term, kMaxRowNumbers> terms_{};
  alignas(64) std::array<double, kMostMasks> values_{};
  alignas(64) std::array<double, kMostMasks> bounds_{};

  PassOutcome outcome_;
};

}  // namespace

PassOutcome CompiledPass(const RunSettings& run, std::uint32_t signCode) {
  return Pass(run, signCode, ThreadTableStore()).Run();
}

std::optional<HitLine> CompiledCandidate(const RunSettings& run, std::uint32_t signCode,
                                         const Placement& placement, std::uint32_t mask) {
  return Pass(run, signCode, ThreadTableStore()).RunOne(placement, mask);
}

}  // namespace morvane::MORVANE_KERNEL
