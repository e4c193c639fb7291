// SPDX-License-Identifier: MIT
#include "search/split/sum_store.hpp"
#include "search/split/value_store.hpp"
#include "tests/support/image_round_trip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace morvane {
namespace {

// ---- Value stores ----

struct ValuePart {
  int pairs;
  Fraction value;
  // Names the part in the lookups: the first loop of ManyValueParts gives 0 to 79999 and the
  // second 100000 to 101999, so no two parts share one.
  std::uint64_t order;
};

// Enough distinct values for a slot table placed in many stretches, and
// some values held by several parts.
std::vector<ValuePart> ManyValueParts() {
  std::vector<ValuePart> parts;
  for (std::uint64_t k = 0; k < 80000; ++k) {
    // The factor and the modulus have no common divisor and k stays below the modulus, so no
    // numerator comes twice here: k = 0 gives -50000, k = 1 gives -42081.
    const auto num = static_cast<std::int64_t>(k * 7919 % 100003) - 50000;
    parts.push_back({static_cast<int>(k % 4), {num, static_cast<std::int64_t>(1 + k % 13)}, k});
  }
  for (std::uint64_t k = 0; k < 2000; ++k) parts.push_back({1, {5, 3}, 100000 + k});
  return parts;
}

// The orders of the parts of each group and value that FindNear finds.
using Found = std::map<std::tuple<int, Int128, Int128>, std::vector<std::uint64_t>>;

Found FoundIn(const ValueStore& store, const std::vector<ValuePart>& parts) {
  Found found;
  for (const ValuePart& part : parts) {
    const auto key = std::tuple{part.pairs, part.value.num, part.value.den};
    // Each key is looked up once; without this the 2000 parts of 5/3 would append their orders
    // again for every one of them.
    if (found.count(key) != 0) continue;
    // The entry is made before the lookup, so a value the store misses leaves an empty list, which
    // differs from the expected one.
    std::vector<std::uint64_t>& orders = found[key];
    store.FindNear(part.pairs, ToDouble(part.value), [&](const ValueStore::Entry& entry) {
      // The lookup goes by a double, which fractions such as 1/2 and 2/4 share, so the exact
      // numerator and denominator decide.
      if (entry.value.num == part.value.num && entry.value.den == part.value.den)
        orders.push_back(entry.order);
    });
    std::sort(orders.begin(), orders.end());
  }
  return found;
}

// Built from the parts alone, without a store, and sorted like FoundIn's lists, so that the order
// in which a store reports its entries does not matter.
Found Expected(const std::vector<ValuePart>& parts) {
  Found expected;
  for (const ValuePart& part : parts)
    expected[{part.pairs, part.value.num, part.value.den}].push_back(part.order);
  for (auto& [key, orders] : expected) std::sort(orders.begin(), orders.end());
  return expected;
}

TEST(ValueStore, FindsEveryPartHoweverAddedAndAfterAnImage) {
  const std::vector<ValuePart> parts = ManyValueParts();
  const Found expected = Expected(parts);
  const std::size_t half = parts.size() / 2;
  const std::vector<
      std::pair<std::string, void (*)(ValueStore&, const std::vector<ValuePart>&, std::size_t)>>
      ways{
          {"added one by one",
           [](ValueStore& store, const std::vector<ValuePart>& all, std::size_t) {
             for (const ValuePart& p : all) store.Add(p.pairs, p.value, p.order);
           }},
          {"merged from unequal shares, then added",
           [](ValueStore& store, const std::vector<ValuePart>& all, std::size_t half) {
             std::vector<ValueStore> shares(7);
             // Squares modulo 7 are only 0, 1, 2 and 4, so shares 3, 5 and 6 stay empty, and share
             // 0 gets about half as many parts as each of the other three.
             for (std::size_t i = 0; i < half; ++i)
               shares[i * i % 7].Add(all[i].pairs, all[i].value, all[i].order);
             store.Merge(shares);
             for (std::size_t i = half; i < all.size(); ++i)
               store.Add(all[i].pairs, all[i].value, all[i].order);
           }},
          {"added, then placed in room made for the rest",
           [](ValueStore& store, const std::vector<ValuePart>& all, std::size_t half) {
             for (std::size_t i = 0; i < half; ++i)
               store.Add(all[i].pairs, all[i].value, all[i].order);
             // Takes the number of parts still to come, not the new total: 41000 of the 82000.
             store.Extend(all.size() - half);
             // Runs from the last index down to half itself, since i is compared before it is
             // lowered. AddAt takes the index in the whole store, past those that Add filled.
             for (std::size_t i = all.size(); i-- > half;)
               store.AddAt(i, all[i].pairs, all[i].value, all[i].order);
           }},
      };
  for (const auto& [name, fill] : ways) {
    SCOPED_TRACE(name);
    ValueStore store;
    fill(store, parts, half);
    // Every way of filling ends here, before the first lookup and before the image is written.
    store.Seal();
    ASSERT_EQ(store.size(), parts.size());
    EXPECT_EQ(FoundIn(store, parts), expected);
    // Starts false, so the check below passes only if ReadBack sets it.
    bool whole = false;
    const ValueStore read = test_support::ReadBack(store, whole);
    EXPECT_TRUE(whole);
    EXPECT_EQ(FoundIn(read, parts), expected);
    // A value no part holds.
    std::size_t strays = 0;
    // Denominators go up to 13, so the closest a part could come is 1/8, about 0.0015 away; the
    // lookup must not reach that far.
    read.FindNear(0, 0.123456789, [&](const ValueStore::Entry&) { ++strays; });
    EXPECT_EQ(strays, 0u);
  }
}

// ---- Sum stores ----

struct SumPart {
  std::uint64_t group;
  SplitValue value;
  std::uint64_t order;
};

TEST(SumStore, FindsEveryPartOfListsReadInStretches) {
  // Lists of unequal lengths, some empty, that stretches of reading cross;
  // a few floors past 64 bits, kept apart from the rest.
  std::vector<std::vector<SumPart>> lists(9);
  std::uint64_t order = 0;
  for (std::size_t s = 0; s < lists.size(); ++s) {
    // Lists 0, 1, 4 and 7 are empty; the others hold 6000, 13500, 37500, 54000 and 96000 parts.
    const std::size_t length = s % 3 == 1 ? 0 : 1500 * s * s;
    for (std::size_t i = 0; i < length; ++i, ++order) {
      const std::uint64_t den = 1 + order % 5;
      // The cast comes before the subtraction, which would wrap in unsigned arithmetic. Order 7
      // gives group 1, denominator 3, remainder 1 and floor -93.
      const Int128 floor = static_cast<Int128>(order % 211) - 100;
      lists[s].push_back({order % 3, {den, order % den, floor}, order});
    }
  }
  lists[2].push_back({1, {1, 0, Int128{1} << 100}, order++});
  std::vector<SumPart> all;
  for (const std::vector<SumPart>& list : lists) all.insert(all.end(), list.begin(), list.end());

  std::vector<int> doneTimes(lists.size(), 0);
  SumStore store;
  store.Fill(
      lists.size(), [&](std::size_t s) { return lists[s].size(); },
      [&](std::size_t s, std::size_t i) {
        const SumPart& p = lists[s][i];
        return std::tuple{p.group, p.value, p.order};
      },
      [&](std::size_t s) { ++doneTimes[s]; });
  // Every list is reported done exactly once, the empty ones too.
  EXPECT_EQ(doneTimes, std::vector<int>(lists.size(), 1));
  ASSERT_EQ(store.size(), all.size());

  bool whole = false;
  const SumStore read = test_support::ReadBack(store, whole);
  EXPECT_TRUE(whole);

  // Every part found by its group, denominator and remainder within a
  // window of floors, once, and nothing outside the window, also after an
  // image.
  const auto inWindow = [](const SumPart& p, std::uint64_t group, UInt128 den, UInt128 rem) {
    // Both ends of the window belong to it, as in the checks on what Find reports.
    return p.group == group && p.value.den == den && p.value.rem == rem && p.value.floor >= -20 &&
           p.value.floor <= 40;
  };
  for (std::uint64_t group = 0; group < 3; ++group) {
    for (UInt128 den = 1; den <= 5; ++den) {
      for (UInt128 rem = 0; rem < den; ++rem) {
        std::vector<std::uint64_t> expected;
        for (const SumPart& p : all)
          if (inWindow(p, group, den, rem)) expected.push_back(p.order);
        std::sort(expected.begin(), expected.end());
        for (const SumStore* from : std::initializer_list<const SumStore*>{&store, &read}) {
          std::vector<std::uint64_t> found;
          from->Find(group, den, rem, -20, 40, [&](Int128 floor, std::uint64_t o) {
            EXPECT_GE(floor, -20);
            EXPECT_LE(floor, 40);
            found.push_back(o);
          });
          // Sorting keeps duplicates, so a part reported twice fails the comparison as surely as
          // one missed.
          std::sort(found.begin(), found.end());
          EXPECT_EQ(found, expected) << "group " << group << ", den " << static_cast<int>(den)
                                     << ", rem " << static_cast<int>(rem);
        }
      }
    }
  }
  std::vector<std::uint64_t> wide;
  store.Find(1, 1, 0, Int128{1} << 99, Int128{1} << 101,
             [&](Int128, std::uint64_t o) { wide.push_back(o); });
  // The wide part took the last order and raised the counter past it, hence the minus one.
  EXPECT_EQ(wide, std::vector<std::uint64_t>{order - 1});
}

}  // namespace
}  // namespace morvane
