// SPDX-License-Identifier: MIT
// The parts of the compiled pass one at a time, built here as the portable
// kernel builds them (without a fused multiply-add, this test's own copy
// takes the fallback paths).
#define MORVANE_KERNEL parts_test_kernel

#include "search/compiled/compiled_pass_bounds.hpp"
#include "search/compiled/compiled_pass_sums.hpp"
#include "search/compiled/compiled_pass_tables.hpp"
#include "search/compiled/compiled_pass_terms.hpp"
#include "search/compiled/compiled_pass_verdict.hpp"
#include "search/exact_value.hpp"
#include "search/pass_row.hpp"
#include "search/pass_text.hpp"
#include "search/placement_order.hpp"
#include "search/run_settings.hpp"
#include "tests/support/run_requests.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace morvane::MORVANE_KERNEL {
namespace {

// ---- Bounded values ----

// Doubles of every sign and a wide spread of magnitudes, with long
// mantissas: the products and quotients round.
std::vector<double> Spread() {
  std::vector<double> values = {1, 3, 0.1, -7, 3628800, 6227020800, 0x1p53 - 1, 1e-30, -1e30};
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> mantissa(1, 2);
  std::uniform_int_distribution<int> exponent(-200, 200);
  for (int i = 0; i < 2000; ++i) {
    const double m = random() % 2 == 0 ? mantissa(random) : -mantissa(random);
    values.push_back(std::ldexp(m, exponent(random)));
  }
  return values;
}

TEST(ProductError, IsTheExactRoundingErrorOfAProductAndAQuotient) {
  // std::fma rounds once, so a * b - p comes out exact: the split products
  // that stand in for it without the instruction must agree.
  const std::vector<double> values = Spread();
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    const double a = values[i];
    const double b = values[i + 1];
    const double p = a * b;
    ASSERT_EQ(ProductError(a, b, p), std::fma(a, b, -p)) << a << " * " << b;
    const double q = a / b;
    ASSERT_EQ(DivisionRemainder(a, b, q), std::fma(-q, b, a)) << a << " / " << b;
  }
}

TEST(BoundedArithmetic, BoundsHoldTheExactValue) {
  // Whole operands: the exact results are known here without rounding.
  std::mt19937_64 random(5);
  for (int i = 0; i < 2000; ++i) {
    const auto a = static_cast<std::int64_t>(random() % (std::int64_t{1} << 40)) - (1LL << 39);
    const auto b = static_cast<std::int64_t>(random() % (std::int64_t{1} << 40)) + 1;
    const Bounded x{static_cast<double>(a), 0, 1, kKnown};
    const Bounded y{static_cast<double>(b), 0, 1, kKnown};
    const Bounded product = Multiply(x, y);
    const __int128 exact = static_cast<__int128>(a) * b;
    EXPECT_LE(std::fabs(static_cast<double>(exact - static_cast<__int128>(product.value))),
              product.error)
        << a << " * " << b;
    const Bounded sum = Add(Multiply(x, x), y);
    EXPECT_LE(std::fabs(static_cast<double>(static_cast<__int128>(a) * a + b -
                                            static_cast<__int128>(sum.value))),
              sum.error)
        << a << "^2 + " << b;
    // |a / b - q| <= e exactly when |a - q b| <= e b; fma gives a - q b exactly.
    const Bounded quotient = DivideByNumber(x, y);
    EXPECT_LE(std::fabs(std::fma(-quotient.value, y.value, x.value)), quotient.error * y.value)
        << a << " / " << b;
  }
}

TEST(BoundedArithmetic, KeepsDenominatorsAndSettlesWholeValues) {
  const Bounded seven{7, 0, 1, kKnown};
  const Bounded two{2, 0, 1, kKnown};
  const Bounded half = DivideByNumber(seven, two);
  EXPECT_EQ(half.value, 3.5);
  EXPECT_EQ(half.error, 0);
  EXPECT_EQ(half.denominator, 2);
  const Bounded whole = Multiply(half, two);
  EXPECT_EQ(whole.value, 7);
  EXPECT_EQ(whole.denominator, 1);  // settled: exact and whole
  EXPECT_EQ(Subtract(half, half).denominator, 1);
}

TEST(Reciprocal, TellsAZeroDivisorFromAnUncertainOne) {
  const Bounded zero = Reciprocal({0, 0, 1, kKnown});
  EXPECT_EQ(zero.status, kZeroDivisor);
  EXPECT_EQ(Reciprocal({1e-20, 1e-19, 1, kKnown}).status, kUncertain);  // zero lies within
  EXPECT_EQ(Reciprocal({5, 0, 1, kUncertain}).status, kUncertain);      // passed on

  const Bounded third = Reciprocal({3, 0, 1, kKnown});
  EXPECT_EQ(third.status, kKnown);
  EXPECT_LE(std::fabs(std::fma(-3, third.value, 1)), 3 * third.error);  // |1 - 3 v| <= 3 e
  EXPECT_GE(third.denominator, 3);
  // 3 / 2 turns into 2 / 3: the denominator is the old numerator.
  const Bounded twoThirds = Reciprocal(DivideByNumber({3, 0, 1, kKnown}, {2, 0, 1, kKnown}));
  EXPECT_GE(twoThirds.denominator, 3);
  EXPECT_LT(twoThirds.denominator, 3.001);
}

// ---- Tables over sub-masks ----

// The row 4..1 with the factorial box, and the signs given from the left.
struct RowOfFour {
  explicit RowOfFour(const char* signs)
      : run(MakeRunSettings(6, 0, 0, {true, false, false, true})),
        text(MakePassText(run, test_support::SignCodeOf(signs))),
        row(ReadPassRow(text)),
        tables(row, run.factorialSlotCount, store) {}

  std::vector<double> Values(const Table& table) const {
    std::vector<double> values;
    for (std::uint32_t s = 0; s < (1u << table.bits); ++s)
      values.push_back(tables.At(table, s).value);
    return values;
  }

  RunSettings run;
  PassText text;
  PassRow row;
  TableStore store;
  MaskTables tables;
};

TEST(MaskTables, GiveEachSubMaskItsValueTheLeftNumberInTheHighBit) {
  RowOfFour four("-*+");  // 4 - 3 * 2 + 1; 4 and 3 may be marked
  const Table group = four.tables.GroupTable(0, 2);
  ASSERT_EQ(group.bits, 2);
  // 4 - 3 * 2, 4 - 3! * 2, 4! - 3 * 2, 4! - 3! * 2
  EXPECT_EQ(four.Values(group), (std::vector<double>{-2, -8, 18, 12}));
  for (std::uint32_t s = 0; s < 4; ++s) {
    EXPECT_EQ(four.tables.At(group, s).error, 0);
    EXPECT_EQ(four.tables.At(group, s).denominator, 1);
  }
  EXPECT_EQ(four.tables.GroupTable(1, 3).bits, 1);  // 3 * 2 + 1: only 3 is marked
  EXPECT_EQ(four.Values(four.tables.RunTable(1, 2, false)), (std::vector<double>{6, 12}));
}

TEST(MaskTables, KeepEachTableForThePass) {
  RowOfFour four("/*+");
  const Table run = four.tables.RunTable(1, 2, true);  // after "4 /": 1 / 3 * 2
  EXPECT_NEAR(four.tables.At(run, 0).value, 2.0 / 3, 1e-15);
  EXPECT_EQ(four.tables.At(run, 0).denominator, 3);
  EXPECT_NEAR(four.tables.At(run, 1).value, 1.0 / 3, 1e-15);
  const std::size_t end = four.store.level(2).entries.size();
  const Table again = four.tables.RunTable(1, 2, true);
  EXPECT_EQ(again.offset, run.offset);
  EXPECT_EQ(four.store.level(2).entries.size(), end);  // nothing built twice
  EXPECT_NE(four.tables.RunTable(1, 2, false).offset, run.offset);
}

TEST(MaskTables, MarkAZeroDivisorPerSubMask) {
  RowOfFour four("/--");  // 4 / (3 - 2 - 1)
  const Table reciprocal = four.tables.ReciprocalTable(1, 3);
  ASSERT_EQ(reciprocal.bits, 1);
  EXPECT_EQ(four.tables.At(reciprocal, 0).status, kZeroDivisor);  // 3 - 2 - 1
  const Bounded third = four.tables.At(reciprocal, 1);            // 1 / (3! - 2 - 1)
  EXPECT_EQ(third.status, kKnown);
  EXPECT_NEAR(third.value, 1.0 / 3, 1e-15);
}

TEST(MaskTables, KeepATableFromPassToPassOnlyWhileTheSignsItSpansStay) {
  // Passes through one store, each table against a store of its own: every
  // sign code of the row 4..1 in three orders, then other rows and the same
  // row without factorials between passes of the same sign code.
  const RunSettings four = MakeRunSettings(6, 0, 0, {true, false, false, true});
  const RunSettings five = MakeRunSettings(5, 0, 0, {true, false, false, true});
  const RunSettings plain = MakeRunSettings(6, 0, 0, {true, false, false, false});
  struct Pass {
    const RunSettings* run;
    std::uint32_t signCode;
    bool otherRow = false;  // than the pass before: nothing can be kept
  };
  std::vector<Pass> passes;
  for (std::uint32_t i = 0; i < 64; ++i) passes.push_back({&four, i});
  for (std::uint32_t i = 0; i < 64; ++i) passes.push_back({&four, i * 37 % 64});
  // Digits reversed: the first sign changes from pass to pass, the others stay.
  for (std::uint32_t i = 0; i < 64; ++i)
    passes.push_back({&four, (i & 3) << 4 | (i & 12) | i >> 4});
  for (const RunSettings* run : {&five, &four, &plain, &four}) passes.push_back({run, 27, true});

  TableStore shared;
  int sharing = 0;  // passes that found tables of the pass before kept
  for (const Pass& pass : passes) {
    const PassText text = MakePassText(*pass.run, pass.signCode);
    const PassRow row = ReadPassRow(text);
    const int markable = pass.run->options.factorials ? pass.run->factorialSlotCount : 0;
    MaskTables tables(row, markable, shared);
    std::size_t left = 0;
    for (int l = 0; l < kMaxRowNumbers; ++l) left += shared.level(l).entries.size();
    if (pass.otherRow) {
      EXPECT_EQ(left, 0u) << "sign code " << pass.signCode;
    }
    if (left > 0) ++sharing;
    TableStore own;
    MaskTables fresh(row, markable, own);
    const auto expectSame = [&](Table a, Table b, const char* what, int first, int last) {
      ASSERT_EQ(a.bits, b.bits);
      for (std::uint32_t s = 0; s < (1u << a.bits); ++s) {
        const Bounded& x = tables.At(a, s);
        const Bounded& y = fresh.At(b, s);
        const bool same = (x.value == y.value || (std::isnan(x.value) && std::isnan(y.value))) &&
                          x.error == y.error && x.denominator == y.denominator &&
                          x.status == y.status;
        ASSERT_TRUE(same) << what << " " << first << ".." << last << ", sign code " << pass.signCode
                          << ", s " << s;
      }
    };
    for (int first = 0; first < row.count; ++first) {
      for (int last = first; last < row.count; ++last) {
        for (const bool divided : {false, true}) {
          expectSame(tables.RunTable(first, last, divided), fresh.RunTable(first, last, divided),
                     "run", first, last);
        }
        expectSame(tables.GroupTable(first, last), fresh.GroupTable(first, last), "group", first,
                   last);
        expectSame(tables.ReciprocalTable(first, last), fresh.ReciprocalTable(first, last),
                   "reciprocal", first, last);
      }
    }
  }
  EXPECT_GT(sharing, 64);
}

// ---- Terms, sums and the screen ----

// Every candidate of one sign code of the row: its terms, their sums over
// masks and what the screen lets through. Passes one after another on one
// store share what tables they can, as on a thread of the search.
class PassParts {
 public:
  PassParts(int item, std::uint32_t signCode, TableStore& store)
      : run_(MakeRunSettings(item, 0, 0, {true, true, true, true})),
        text_(MakePassText(run_, signCode)),
        row_(ReadPassRow(text_)),
        tables_(row_, run_.factorialSlotCount, store),
        terms_(tables_, row_) {}
  PassParts(int item, std::uint32_t signCode) : PassParts(item, signCode, ownStore_) {}

  const PassRow& row() const { return row_; }
  int markable() const { return run_.factorialSlotCount; }

  // Placements of every pair count, and none.
  std::vector<std::optional<Placement>> Placements() const {
    std::vector<std::optional<Placement>> all = {std::nullopt};
    for (int pairs = 1; pairs <= 3; ++pairs) {
      for (const Placement& p : PlacementsOf(row_.count, pairs)) all.push_back(p);
    }
    return all;
  }

  // Sums the placement's terms; then sums() holds its values and bounds.
  int Sum(const Placement* placement) { return sums_.Sum(Build(placement), tables_); }
  const MaskSums& sums() const { return sums_; }

  Terms Build(const Placement* placement) { return terms_.Build(placement); }
  MaskTables& tables() { return tables_; }

 private:
  RunSettings run_;
  PassText text_;
  PassRow row_;
  TableStore ownStore_;
  MaskTables tables_;
  PlacementTerms terms_;
  MaskSums sums_;
};

// visit(parts, placement, signCode) for every placement, and none, of every
// third sign code of the row 6..1, the passes through one store.
template <class Visit>
void ForEveryThirdPassOfRowSix(Visit visit) {
  TableStore store;
  for (std::uint32_t signCode = 0; signCode < 1024; signCode += 3) {
    PassParts parts(4, signCode, store);
    for (const std::optional<Placement>& p : parts.Placements()) {
      visit(parts, p ? &*p : nullptr, signCode);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(MaskSums, HoldEveryCandidatesExactValueInMaskOrder) {
  // Row 6..1: every placement and mask of every third sign code, against
  // the exact value of the same candidate worked out from its structure.
  int checked = 0;
  ForEveryThirdPassOfRowSix(
      [&](PassParts& parts, const Placement* placement, std::uint32_t signCode) {
        const int size = parts.Sum(placement);
        ASSERT_EQ(size, 1 << parts.markable());
        for (std::uint32_t m = 0; m < static_cast<std::uint32_t>(size); ++m) {
          const std::optional<std::int64_t> exact =
              ExactWholeValue(StructureOf(parts.row(), parts.markable(), placement, m));
          if (!exact) continue;  // not whole, or a zero divisor: nothing exact to compare
          ++checked;
          const double value = parts.sums().Value(m);
          ASSERT_LE(std::fabs(value - static_cast<double>(*exact)), parts.sums().Bound(m))
              << "sign code " << signCode << ", mask " << m << ", value " << value << ", exact "
              << *exact;
        }
      });
  EXPECT_GT(checked, 50000);  // most of them
}

TEST(PlacementTerms, LeaveAProductOfGroupsAsFactorsThatActAsItsTable) {
  // Row 6..1, every third sign code: each product of two groups or more,
  // never multiplied out, against its table multiplied out here.
  int products = 0;
  ForEveryThirdPassOfRowSix(
      [&](PassParts& parts, const Placement* placement, std::uint32_t signCode) {
        const Terms terms = parts.Build(placement);
        for (int t = 0; t < terms.count; ++t) {
          const Term& term = terms.list[t];
          if (term.factors == 0) continue;
          ++products;
          // Multiplied out, the left factor's sub-mask the highest bits.
          std::vector<Bounded> table = {Bounded{1, 0, 1, kKnown}};
          for (int f = 0; f < term.factors; ++f) {
            const Table& factor = terms.factors[term.firstFactor + f];
            std::vector<Bounded> product;
            for (const Bounded& left : table) {
              for (std::uint32_t j = 0; j < (1u << factor.bits); ++j)
                product.push_back(f == 0 ? parts.tables().At(factor, j)
                                         : Multiply(left, parts.tables().At(factor, j)));
            }
            table = product;
          }
          ASSERT_EQ(table.size(), std::size_t{1} << term.table.bits);
          for (std::uint32_t s = 0; s < table.size(); ++s) {
            const Bounded entry = terms.Entry(parts.tables(), term, s);
            const Bounded& expected = table[s];
            ASSERT_EQ(entry.value, expected.value) << "sign code " << signCode << ", s " << s;
            ASSERT_EQ(entry.error, expected.error);
            ASSERT_EQ(entry.denominator, expected.denominator);
            ASSERT_EQ(entry.status, expected.status);
          }
        }
        // The sums are NaN where the facts say a divisor is, or may be, zero;
        // the placement's denominator bound holds for each mask.
        const int size = parts.Sum(placement);
        const double ofAll = DenominatorOfAll(terms, parts.tables());
        for (std::uint32_t m = 0; m < static_cast<std::uint32_t>(size); ++m) {
          const MaskFacts facts = FactsOf(terms, parts.tables(), m);
          ASSERT_EQ(std::isnan(parts.sums().Value(m)), facts.status != kKnown) << "mask " << m;
          ASSERT_EQ(std::isnan(parts.sums().Bound(m)), facts.status != kKnown) << "mask " << m;
          if (facts.status != kKnown) {
            ASSERT_EQ(ofAll, INFINITY);
          } else {
            ASSERT_GE(ofAll, facts.denominator);
          }
        }
      });
  EXPECT_GT(products, 1000);
}

TEST(Screen, PassesAnIntervalThatHoldsAWholeNumberOfTheRange) {
  struct Case {
    double value, bound;
    ValueRange range;
    bool passes;
  };
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const Case cases[] = {
      {10, 0, {10, 10}, true},
      {10.4, 0.3, {10, 10}, false},  // no whole number within reach
      {10.4, 0.5, {10, 10}, true},
      {9.6, 0.5, {10, 12}, true},  // reaches the range's low end
      {9, 0.5, {10, 12}, false},
      {13, 0.5, {10, 12}, false},
      {kNaN, kNaN, {10, 12}, true},  // only exact arithmetic can tell
      {0x1p63, 0, {0, kMax}, true},  // the double at or above the top end
      {-0x1p63, 0, {kMin, 0}, true},
      {0x1p53, 0, {(1LL << 53) + 1, (1LL << 53) + 1}, true},  // the nearest double below
      {0x1p53 + 4, 0, {(1LL << 53) + 1, (1LL << 53) + 1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Screen(c.range).Passes(c.value, c.bound), c.passes)
        << c.value << " +- " << c.bound << " in [" << c.range.low << ", " << c.range.high << "]";
  }
}

TEST(Screen, VisitsExactlyTheMasksThatPassInAscendingOrder) {
  // Row 10..1, all "+" and "*" signs, with ranges that let few, many or all
  // masks through.
  const ValueRange ranges[] = {{0, 1000}, {3000000, 4000000}, {-(1LL << 40), 1LL << 40}};
  for (const std::uint32_t signCode : {0u, 0x2AAAAu, 0x22222u}) {
    PassParts parts(0, signCode);
    const int size = parts.Sum(nullptr);
    ASSERT_EQ(size, 256);
    for (const ValueRange& range : ranges) {
      const Screen screen(range);
      std::vector<std::uint32_t> expected;
      for (std::uint32_t m = 0; m < 256; ++m) {
        if (screen.Passes(parts.sums().Value(m), parts.sums().Bound(m))) expected.push_back(m);
      }
      std::vector<std::uint32_t> visited;
      parts.sums().ForEachPassing(screen, [&](std::uint32_t m) { visited.push_back(m); });
      EXPECT_EQ(visited, expected) << "sign code " << signCode << ", up to " << range.high;
    }
  }
}

// ---- The verdict ----

TEST(Judge, DecidesFromTheDoublesOnlyWhatTheyProve) {
  struct Case {
    const char* name;
    double value, bound;
    MaskFacts facts;
    ValueRange range;
    Verdict::Kind kind;
    bool factsRead;
  };
  const Case cases[] = {
      {"ExactWhole", 10, 0, {kKnown, 1}, {10, 10}, Verdict::kWhole, true},
      {"CloseWithSmallDenominator",
       10 + 1e-12,
       2e-12,
       {kKnown, 1e6},
       {10, 10},
       Verdict::kWhole,
       true},
      {"CloseWithLargeDenominator",
       10 + 1e-12,
       2e-12,
       {kKnown, 1e12},
       {10, 10},
       Verdict::kExact,
       true},
      {"WideBound", 10, 0.3, {kKnown, 1}, {10, 10}, Verdict::kExact, true},
      {"PastTwoToThe62", 0x1p62, 0, {kKnown, 1}, {0, 1LL << 62}, Verdict::kExact, true},
      {"OutsideTheRange", 11, 0, {kKnown, 1}, {8, 10}, Verdict::kNoHit, false},
      {"NoWholeNumberNear", 10.4, 0.1, {kKnown, 1}, {10, 10}, Verdict::kNoHit, false},
      {"ZeroDivisor", kNaN, kNaN, {kZeroDivisor, 1}, {10, 10}, Verdict::kNoHit, true},
      {"UncertainDivisor", kNaN, kNaN, {kUncertain, 1}, {10, 10}, Verdict::kExact, true},
  };
  for (const Case& c : cases) {
    bool factsRead = false;
    const Verdict verdict = Judge(c.value, c.bound, c.range, [&] {
      factsRead = true;
      return c.facts;
    });
    EXPECT_EQ(verdict.kind, c.kind) << c.name;
    if (c.kind == Verdict::kWhole) {
      EXPECT_EQ(verdict.whole, 10) << c.name;
    }
    EXPECT_EQ(factsRead, c.factsRead) << c.name;
  }
}

TEST(Judge, APlacementsDenominatorBoundSettlesWithoutTheMasksFacts) {
  struct Case {
    const char* name;
    double value, bound, denominatorOfAll;
    Verdict::Kind kind;
    bool factsRead;
  };
  const Case cases[] = {
      {"SmallBound", 10 + 1e-12, 2e-12, 1e6, Verdict::kWhole, false},
      {"ExactWhole", 10, 0, 1, Verdict::kWhole, false},
      // Too large to settle it: the mask's own facts decide, here a whole.
      {"LargeBound", 10 + 1e-12, 2e-12, 1e12, Verdict::kWhole, true},
      {"NoBound", 10, 0, INFINITY, Verdict::kWhole, true},
  };
  for (const Case& c : cases) {
    bool factsRead = false;
    const Verdict verdict = Judge(
        c.value, c.bound, {10, 10}, [&] { return c.denominatorOfAll; },
        [&] {
          factsRead = true;
          return MaskFacts{kKnown, 1};
        });
    EXPECT_EQ(verdict.kind, c.kind) << c.name;
    EXPECT_EQ(verdict.whole, 10) << c.name;
    EXPECT_EQ(factsRead, c.factsRead) << c.name;
  }
}

}  // namespace
}  // namespace morvane::MORVANE_KERNEL
