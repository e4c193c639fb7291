// SPDX-License-Identifier: MIT
#include "search/parallel/made_ahead.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace morvane {
namespace {

// Items are used in order, each after it was made, however the threads
// share the work; a use that says stop ends the loop, at most N - 1 items
// made past it, and none used.
template <std::size_t N>
void UseInOrder() {
  struct Case {
    std::uint32_t count;
    std::uint32_t stopAt;  // count: never
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{200, 200}, Case{200, 0}, Case{200, 57}}) {
    SCOPED_TRACE(testing::Message()
                 << N << " buffers, " << c.count << " items, stop at " << c.stopAt);
    std::vector<char> made(c.count, 0);
    std::vector<std::uint32_t> used;
    std::array<std::vector<std::uint32_t>, N> buffers;
    const bool completed = MadeAheadInOrder(
        c.count, buffers,
        [&](std::uint32_t i, std::vector<std::uint32_t>& item) {
          made[i] = 1;
          item.assign(i % 7 + 1, i);
        },
        [&](std::uint32_t i, const std::vector<std::uint32_t>& item) {
          EXPECT_EQ(item, std::vector<std::uint32_t>(i % 7 + 1, i));
          used.push_back(i);
          return i != c.stopAt;
        });
    const std::uint32_t uses = c.stopAt < c.count ? c.stopAt + 1 : c.count;
    EXPECT_EQ(completed, c.stopAt >= c.count);
    ASSERT_EQ(used.size(), uses);
    for (std::uint32_t i = 0; i < uses; ++i) EXPECT_EQ(used[i], i);
    for (std::uint32_t i = uses + N - 1; i < c.count; ++i) EXPECT_EQ(made[i], 0) << i;
  }
}

TEST(MadeAheadInOrder, UsesEveryItemInOrderAndStopsWhereAUseSaysSo) {
  UseInOrder<2>();
  UseInOrder<4>();
}

// An item that cannot be made, or used, ends the loop with its error, after
// the item being made ahead is done.
TEST(MadeAheadInOrder, AFailingMakeOrUseEndsTheLoopWithItsError) {
  for (const bool inUse : {false, true}) {
    std::uint32_t lastUsed = 0;
    std::array<std::uint32_t, 2> buffers{};
    EXPECT_THROW(MadeAheadInOrder(
                     10, buffers,
                     [&](std::uint32_t i, std::uint32_t& item) {
                       if (!inUse && i == 4) throw std::runtime_error("no item 4");
                       item = i;
                     },
                     [&](std::uint32_t i, const std::uint32_t& item) {
                       EXPECT_EQ(item, i);
                       if (inUse && i == 4) throw std::runtime_error("no use of 4");
                       lastUsed = i;
                       return true;
                     }),
                 std::runtime_error);
    EXPECT_EQ(lastUsed, 3u) << inUse;
  }
}

}  // namespace
}  // namespace morvane
