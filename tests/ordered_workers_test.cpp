// SPDX-License-Identifier: MIT
#include "search/parallel/ordered_workers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvane {
namespace {

// Work whose length differs from job to job, so that the threads finish out
// of order; the results must come back in order whatever the timing.
std::uint64_t Collatz(std::uint64_t& start) {
  std::uint64_t steps = 0;
  for (std::uint64_t n = start * 7919 % 100003 + 1; n != 1; n = n % 2 ? 3 * n + 1 : n / 2) ++steps;
  return start * 1000 + steps % 1000;
}

TEST(OrderedWorkers, ResultsComeBackInTheOrderTheJobsWereGiven) {
  for (const unsigned threads : {1u, 3u, 8u}) {
    std::vector<std::uint64_t> taken;
    {
      OrderedWorkers<std::uint64_t, std::uint64_t> workers(threads, 2 * threads, Collatz);
      const auto take = [&taken](std::uint64_t& result, std::uint64_t& job) {
        EXPECT_EQ(result / 1000, job);
        taken.push_back(job);
      };
      for (std::uint64_t job = 0; job < 2000; ++job) {
        workers.Give(job, take);
        // Never more waiting than allowed.
        EXPECT_LE(job + 1 - taken.size(), 2 * threads);
        if (job % 100 == 0) workers.TakeReady(take);
      }
      workers.Drain(take);
    }
    ASSERT_EQ(taken.size(), 2000u) << threads;
    for (std::uint64_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], i) << threads;
  }
}

TEST(OrderedWorkers, AJobThatThrowsRethrowsInItsTurn) {
  OrderedWorkers<int, int> workers(4, 100, [](int& job) {
    if (job == 5) throw std::runtime_error("job 5");
    return job;
  });
  std::vector<int> taken;
  const auto take = [&taken](int& result, int&) { taken.push_back(result); };
  // The error comes back where its result would: at a later Give, or at the Drain.
  int given = 0;
  try {
    while (given < 10) workers.Give(given++, take);
    workers.Drain(take);
    FAIL() << "no error came back";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "job 5");
  }
  EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4}));
  // The jobs after it still come back, in order.
  while (given < 10) workers.Give(given++, take);
  workers.Drain(take);
  EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9}));
}

TEST(OrderedWorkers, StopsWithJobsLeftUndone) {
  // Jobs given and never taken: the destructor must neither hang nor crash.
  OrderedWorkers<std::uint64_t, std::uint64_t> workers(2, 1000, Collatz);
  for (std::uint64_t job = 0; job < 500; ++job)
    workers.Give(job, [](std::uint64_t&, std::uint64_t&) {});
}

}  // namespace
}  // namespace morvane
