// SPDX-License-Identifier: MIT
#pragma once

// What every benchmark program here times and reads alike.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace morvane::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The number after `name` on the command line, else `fallback`.
inline long Option(int argc, char** argv, const char* name, long fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::strtol(argv[i + 1], nullptr, 10);
  }
  return fallback;
}

// A search of one row: its name on the command line, the row list's item,
// the year and the tolerance.
struct Case {
  const char* name;
  int item;
  std::int64_t year;
  std::int64_t tolerance;
};

// Whether the case of that name is to run: every case when the command line
// names none (options and their values aside).
inline bool Chosen(int argc, char** argv, const char* name) {
  bool any = false;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      ++i;  // an option's value
      continue;
    }
    any = true;
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return !any;
}

}  // namespace morvane::bench
