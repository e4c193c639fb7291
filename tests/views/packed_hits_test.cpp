// SPDX-License-Identifier: MIT
#include "views/packed_hits.hpp"

#include "search/placement_order.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace morvane {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::vector<DecidedHit> RoundTrip(const std::vector<DecidedHit>& hits, std::int64_t year,
                                  std::size_t* packedSize = nullptr) {
  std::vector<std::byte> packed;
  PackHits(hits, year, packed);
  if (packedSize) *packedSize = packed.size();
  std::vector<DecidedHit> back;
  UnpackHits(packed, year, back);
  return back;
}

// Every placement of every row, with the largest sign code and mask, and
// values at both ends of the distance a record holds.
TEST(PackedHits, KeepEveryPlacementAndTheFieldsAtTheirLargest) {
  std::vector<DecidedHit> hits{DecidedHit::Of(0, nullptr, false, 0, 2027),
                               DecidedHit::Of((1u << 18) - 1, nullptr, true, 255, 2027)};
  for (int numbers = 2; numbers <= 10; ++numbers) {
    for (int pairs = 1; pairs <= 3; ++pairs) {
      for (const Placement& placement : PlacementsOf(numbers, pairs)) {
        const auto code = static_cast<std::uint32_t>(hits.size() * 37 % (1u << 18));
        const std::int64_t value = 2027 + static_cast<std::int64_t>(hits.size() % 9) - 4;
        hits.push_back(DecidedHit::Of(code, &placement, hits.size() % 2 == 0,
                                      static_cast<std::uint32_t>(hits.size() % 256), value));
      }
    }
  }
  std::size_t size = 0;
  EXPECT_EQ(RoundTrip(hits, 2027, &size), hits);
  EXPECT_EQ(size, 8 + 8 * hits.size()) << "every value near the year fits its record";
}

// A value too far from the year follows the records; in their order, among
// those that fit, on either side of the year and across the 64-bit ends.
TEST(PackedHits, KeepValuesFarFromTheYearWhole) {
  const Placement placement{1, {{{0, 3}}}};
  struct Case {
    std::int64_t year;
    std::vector<std::int64_t> values;
    std::size_t far;  // values that do not fit a record
  };
  const Case cases[] = {
      {2020, {2020 + (1 << 25), 2020 - (1 << 25), 2020 + (1 << 26), 2020 - (1 << 26)}, 2},
      {0, {kMax, -5, kMin, 7, kMax - 1, 0}, 3},
      {kMin, {kMin, kMin + 3, kMax, 0}, 1},  // kMax wraps to just below
      {kMax, {kMax, kMax - 3, kMin, 0}, 1},
      {-1, {kMin, kMax}, 2},
  };
  for (const Case& c : cases) {
    std::vector<DecidedHit> hits;
    for (const std::int64_t value : c.values)
      hits.push_back(DecidedHit::Of(9, &placement, true, 5, value));
    std::size_t size = 0;
    EXPECT_EQ(RoundTrip(hits, c.year, &size), hits) << "year " << c.year;
    EXPECT_EQ(size, 8 + 8 * (hits.size() + c.far)) << "year " << c.year;
  }
  EXPECT_TRUE(RoundTrip({}, 2027).empty());
}

TEST(PackedHits, RefuseBlocksThatAreNoSuchBlock) {
  const Placement placement{1, {{{0, 3}}}};
  std::vector<std::byte> packed;
  PackHits(std::vector{DecidedHit::Of(1, &placement, false, 0, 2020),
                       DecidedHit::Of(2, nullptr, false, 0, kMax)},
           2020, packed);
  std::vector<DecidedHit> out;
  const auto refused = [&](std::vector<std::byte> block) {
    EXPECT_THROW(UnpackHits(block, 2020, out), PackedHitsRefused);
  };
  refused({});
  refused({packed.begin(), packed.end() - 1});
  refused({packed.begin(), packed.end() - 8});   // the far value gone
  refused({packed.begin(), packed.end() - 16});  // a record gone too
  std::vector<std::byte> longer = packed;
  longer.resize(longer.size() + 8);
  refused(longer);
  // A record whose pair does not close.
  std::vector<std::byte> open = packed;
  std::uint64_t record;
  std::memcpy(&record, open.data() + 8, 8);
  record ^= std::uint64_t{1} << 30;
  std::memcpy(open.data() + 8, &record, 8);
  refused(open);
}

TEST(PackedHits, RefuseHitsTheyCannotHold) {
  const Placement touching{2, {{{0, 2}, {2, 4}}}};
  const Placement nested{2, {{{0, 5}, {1, 3}}}};
  std::vector<std::byte> packed;
  for (const DecidedHit& hit :
       {DecidedHit::Of(1u << 18, nullptr, false, 0, 0), DecidedHit::Of(0, nullptr, true, 256, 0),
        DecidedHit::Of(0, &touching, false, 0, 0), DecidedHit::Of(0, &nested, false, 0, 0)}) {
    EXPECT_THROW(PackHits(std::vector{hit}, 0, packed), std::logic_error);
  }
}

}  // namespace
}  // namespace morvane
