// SPDX-License-Identifier: MIT
#include "views/value_tally.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace morvane {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

const std::string kHeader =
    "value\tsigns only\tfactorials only\tone pair\tone pair with factorials\ttwo pairs\t"
    "two pairs with factorials\tthree pairs\tthree pairs with factorials\ttotal\n";

std::string Table(ValueTally& tally) {
  std::string table;
  tally.Write([&table](std::string_view piece) { table += piece; });
  return table;
}

std::size_t Rows(const std::string& table) {
  return static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n')) - 1;
}

TEST(ValueTally, CountsEachKindInItsColumnAndEveryValueOfANarrowWindow) {
  ValueTally tally({2019, 2022});
  tally.Add({1, false}, 2020);
  tally.Add({1, false}, 2020);
  tally.Add({0, false}, 2022);
  tally.Add({3, true}, 2020);
  tally.Add({0, true}, 2019);
  tally.Add({2, true}, 2019);
  EXPECT_EQ(Table(tally), kHeader +
                              "2019\t0\t1\t0\t0\t0\t1\t0\t0\t2\n"
                              "2020\t0\t0\t2\t0\t0\t0\t0\t1\t3\n"
                              "2021\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"
                              "2022\t1\t0\t0\t0\t0\t0\t0\t0\t1\n");
}

TEST(ValueTally, AWideWindowListsOnlyTheValuesWithHitsInOrder) {
  ValueTally tally({-2'000'000, 0});
  tally.Add({2, false}, 0);
  tally.Add({2, false}, -1'999'999);
  tally.Add({1, true}, -7);
  EXPECT_EQ(Table(tally), kHeader +
                              "-1999999\t0\t0\t0\t0\t1\t0\t0\t0\t1\n"
                              "-7\t0\t0\t0\t1\t0\t0\t0\t0\t1\n"
                              "0\t0\t0\t0\t0\t1\t0\t0\t0\t1\n");
}

TEST(ValueTally, AMillionValuesAreListedOneMoreAreNot) {
  ValueTally million({1, 1'000'000});
  million.Add({1, false}, 999'999);
  const std::string table = Table(million);
  EXPECT_EQ(Rows(table), 1'000'000u);
  EXPECT_NE(table.find("\n999998\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"), std::string::npos);
  EXPECT_NE(table.find("\n999999\t0\t0\t1\t0\t0\t0\t0\t0\t1\n"), std::string::npos);
  ValueTally millionAndOne({0, 1'000'000});
  EXPECT_EQ(Rows(Table(millionAndOne)), 0u);
  ValueTally one({5, 5});
  EXPECT_EQ(Rows(Table(one)), 1u);
}

TEST(ValueTally, WindowsAtTheEndsOfThe64BitRange) {
  ValueTally top({kMax - 2, kMax});
  top.Add({1, false}, kMax);
  EXPECT_EQ(Table(top), kHeader +
                            "9223372036854775805\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"
                            "9223372036854775806\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"
                            "9223372036854775807\t0\t0\t1\t0\t0\t0\t0\t0\t1\n");

  ValueTally bottom({kMin, kMin + 1});
  bottom.Add({0, false}, kMin);
  EXPECT_EQ(Table(bottom), kHeader +
                               "-9223372036854775808\t1\t0\t0\t0\t0\t0\t0\t0\t1\n"
                               "-9223372036854775807\t0\t0\t0\t0\t0\t0\t0\t0\t0\n");

  // The whole range: its span does not fit a signed number.
  ValueTally everything({kMin, kMax});
  everything.Add({1, false}, kMax);
  everything.Add({1, false}, kMin);
  EXPECT_EQ(Table(everything), kHeader +
                                   "-9223372036854775808\t0\t0\t1\t0\t0\t0\t0\t0\t1\n"
                                   "9223372036854775807\t0\t0\t1\t0\t0\t0\t0\t0\t1\n");
}

// Counts that do not fit their memory go to files and come back merged: the
// table is the one of counts kept in memory, listed window or not.
TEST(ValueTally, CountsBeyondItsMemoryGiveTheSameTable) {
  for (const ValueRange window : {ValueRange{-500'000, 499'999}, ValueRange{kMin, kMax}}) {
    ValueTally inMemory(window);
    ValueTally spilled(window, 256 * 16);
    std::mt19937_64 random(27);
    for (int hit = 0; hit < 20'000; ++hit) {
      // Few values often, many rarely, as hits crowd.
      const std::int64_t value =
          window.low + static_cast<std::int64_t>(random() % 1000) * (hit % 3 == 0 ? 997 : 1);
      const LineKind kind{static_cast<int>(random() % 4), random() % 2 == 0};
      const std::int64_t count = 1 + static_cast<std::int64_t>(random() % 3);
      inMemory.Add(kind, value, count);
      spilled.Add(kind, value, count);
    }
    const std::string table = Table(inMemory);
    EXPECT_GT(Rows(table), 1000u);
    EXPECT_EQ(Table(spilled), table);
  }
}

}  // namespace
}  // namespace morvane
