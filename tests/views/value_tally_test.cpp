// SPDX-License-Identifier: MIT
#include "views/value_tally.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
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

// The table of counts by value, as a map holds them: every value of a
// listed window, the values with hits of another.
std::string ExpectedTable(ValueRange window, bool everyValue,
                          const std::map<std::int64_t, std::array<std::int64_t, 8>>& counts) {
  std::string table = kHeader;
  const auto row = [&table](std::int64_t value, const std::array<std::int64_t, 8>& byKind) {
    table += std::to_string(value);
    for (const std::int64_t count : byKind) {
      table += '\t';
      table += std::to_string(count);
    }
    table += '\t';
    table += std::to_string(std::accumulate(byKind.begin(), byKind.end(), std::int64_t{0}));
    table += '\n';
  };
  if (!everyValue) {
    for (const auto& [value, byKind] : counts) row(value, byKind);
    return table;
  }
  for (std::int64_t value = window.low; value <= window.high; ++value) {
    const auto found = counts.find(value);
    row(value, found == counts.end() ? std::array<std::int64_t, 8>{} : found->second);
  }
  return table;
}

// Where two long tables part: the first line that differs, and its row; ""
// when they agree. A short failure message in place of a diff of millions
// of lines.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
  std::size_t line = 0;
  for (std::size_t at = 0;; ++line) {
    const std::size_t end = actual.find('\n', at);
    const std::size_t expectedEnd = expected.find('\n', at);
    if (actual.compare(at, end - at, expected, at, expectedEnd - at) != 0 || end != expectedEnd)
      return "row " + std::to_string(line) + ": '" + actual.substr(at, end - at) + "', not '" +
             expected.substr(at, expectedEnd - at) + "'";
    if (end == std::string::npos) return "";
    at = end + 1;
  }
}

// Counts that do not fit their memory go to files and come back merged, and
// are written in parts: the table is the one of counts kept in memory, and
// the one a map gives, listed window or not. The spilled one counts on fewer
// threads than it has shards, so that a thread serves several.
TEST(ValueTally, CountsBeyondItsMemoryGiveTheSameTable) {
  const struct {
    ValueRange window;
    bool everyValue;
  } kWindows[] = {{{-500'000, 499'999}, true}, {{kMin, kMax}, false}};
  for (const auto& [window, everyValue] : kWindows) {
    ValueTally inMemory(window);
    ValueTally spilled(window, 64 << 10, 3);
    std::map<std::int64_t, std::array<std::int64_t, 8>> expected;
    std::mt19937_64 random(27);
    for (int hit = 0; hit < 200'000; ++hit) {
      // Few values often, many rarely, as hits crowd: enough of them for
      // the table to be written in many parts.
      const std::int64_t value =
          window.low + (hit % 2 == 0 ? static_cast<std::int64_t>(random() % 1000)
                                     : static_cast<std::int64_t>(random() % 100'000) * 9);
      const LineKind kind{static_cast<int>(random() % 4), random() % 2 == 0};
      const std::int64_t count = 1 + static_cast<std::int64_t>(random() % 3);
      inMemory.Add(kind, value, count);
      spilled.Add(kind, value, count);
      expected[value][static_cast<std::size_t>(kind.Index())] += count;
    }
    const std::string table = Table(inMemory);
    EXPECT_GT(Rows(table), 50'000u);
    EXPECT_EQ(FirstDifference(table, ExpectedTable(window, everyValue, expected)), "");
    EXPECT_EQ(FirstDifference(Table(spilled), table), "");
  }
}

}  // namespace
}  // namespace morvane
