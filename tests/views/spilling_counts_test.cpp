// SPDX-License-Identifier: MIT
#include "views/spilling_counts.hpp"

#include "tests/support/environment_variable.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace morvane {
namespace {

using Counts = std::array<std::int64_t, SpillingCounts::kKinds>;
using Table = std::vector<std::pair<std::uint64_t, Counts>>;

Table ReadBack(SpillingCounts& counts) {
  Table table;
  counts.Read([&table](std::uint64_t key, const std::int64_t* byKind) {
    Counts row{};
    for (unsigned kind = 0; kind < SpillingCounts::kKinds; ++kind) row[kind] = byKind[kind];
    table.emplace_back(key, row);
  });
  return table;
}

// Against a map: in a memory that holds a few hundred entries, so many runs
// that runs merged from runs are merged again; in one whose spills are large
// enough to be sorted by their digits, keys of every byte and kind.
TEST(SpillingCounts, ReadsBackTheSumsInOrderHoweverFewFitInMemory) {
  const struct {
    std::size_t memory;
    std::size_t leastRuns;
  } kCases[] = {
      // Each of the 8 shards past the 16 * 16 runs it spills, the 16 merged
      // from them and the one merged from those.
      {256 * 16, 8 * (16 * 16 + 16 + 1)},
      {1 << 20, 8 * 4},
  };
  for (const auto& [memory, leastRuns] : kCases) {
    SCOPED_TRACE(memory);
    SpillingCounts counts(memory);
    std::map<std::uint64_t, Counts> expected;
    std::mt19937_64 random(24);
    const auto add = [&](std::uint64_t key, unsigned kind, std::int64_t count) {
      counts.Add(key, kind, count);
      expected[key][kind] += count;
    };
    add(std::numeric_limits<std::uint64_t>::max(), 7, 1);
    add(0, 0, 1);
    for (int i = 0; i < 100'000; ++i) {
      const std::uint64_t key = i % 2 == 0 ? random() % 500 : random();
      add(key, static_cast<unsigned>(random() % SpillingCounts::kKinds),
          1 + static_cast<std::int64_t>(random() % 5));
    }
    EXPECT_GT(counts.RunsWritten(), leastRuns);
    const Table table = ReadBack(counts);
    EXPECT_EQ(table, Table(expected.begin(), expected.end()));

    // Read again, and after more.
    EXPECT_EQ(ReadBack(counts), table);
    add(250, 3, 2);
    EXPECT_EQ(ReadBack(counts), Table(expected.begin(), expected.end()));
  }
}

TEST(SpillingCounts, ItsFilesAreInTmpdirAndGoneFromItAtOnce) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) /
                                       ("spilling-counts-folder." + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  {
    const test::EnvironmentVariable tmpdir("TMPDIR", folder.string());
    SpillingCounts counts(16 * 16);
    for (std::uint64_t key = 0; counts.RunsWritten() < 3; ++key) counts.Add(key * 7919, 1, 1);
    std::size_t keys = 0;
    counts.Read([&keys](std::uint64_t, const std::int64_t*) { ++keys; });
    EXPECT_GT(keys, 0u);
    // Looked at once every shard has written its last run: while they count,
    // one may be between making a file and removing its name.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
  std::filesystem::remove(folder);

  const test::EnvironmentVariable missing("TMPDIR", (folder / "missing").string());
  SpillingCounts counts(16 * 16);
  const auto spill = [&counts] {
    for (std::uint64_t key = 0; key < 1000; ++key) counts.Add(key * 7919, 1, 1);
    counts.Read([](std::uint64_t, const std::int64_t*) {});
  };
  EXPECT_THROW(spill(), std::runtime_error);
}

TEST(SpillingCounts, NothingAddedReadsNothing) {
  SpillingCounts counts(1 << 20);
  EXPECT_TRUE(ReadBack(counts).empty());
  EXPECT_EQ(counts.RunsWritten(), 0u);
}

}  // namespace
}  // namespace morvane
