// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace morvane {

// Fewer items than this sort faster by comparison than by their bytes.
inline constexpr std::size_t kFewestSortedByBytes = 256;

// Sorts the `count` items at `items` by wordOf(item), items of equal words
// in their order: one pass through `other` (room for `count`) and back for
// each byte in which the words differ. Returns where the sorted items lie,
// `items` or `other`.
template <class T, class WordOf>
T* SortByBytes(T* items, T* other, std::size_t count, WordOf wordOf) {
  if (count == 0) return items;
  constexpr int kBytes = 8;
  std::array<std::array<std::size_t, 256>, kBytes> counts{};
  std::uint64_t differ = 0;
  const std::uint64_t first = wordOf(items[0]);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t word = wordOf(items[i]);
    differ |= word ^ first;
    for (int b = 0; b < kBytes; ++b) ++counts[b][word >> (8 * b) & 255];
  }
  T* from = items;
  T* to = other;
  for (int b = 0; b < kBytes; ++b) {
    if ((differ >> (8 * b) & 255) == 0) continue;
    std::array<std::size_t, 256>& starts = counts[b];
    std::size_t start = 0;
    for (std::size_t& n : starts) start += std::exchange(n, start);
    for (std::size_t i = 0; i < count; ++i)
      to[starts[wordOf(from[i]) >> (8 * b) & 255]++] = from[i];
    std::swap(from, to);
  }
  return from;
}

}  // namespace morvane
