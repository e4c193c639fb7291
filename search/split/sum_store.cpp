// SPDX-License-Identifier: MIT
#include "search/split/sum_store.hpp"

#include "search/parallel/side_by_side.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace morvane {

void SumStore::Seal(Pending* pending, std::size_t count) {
  // Buckets are contiguous and each sorted by floor, in an order of
  // buckets that the hash decides; equal hashes of different buckets keep
  // them apart by their keys.
  const auto before = [](const Pending& a, const Pending& b) {
    if (a.hash != b.hash) return a.hash < b.hash;
    if (a.group != b.group || a.den != b.den || a.rem != b.rem) {
      return std::tie(a.group, a.den, a.rem) < std::tie(b.group, b.den, b.rem);
    }
    return a.entry.floor < b.entry.floor;
  };
  SortSideBySide(pending, pending + count, before);
  if (count > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many parts");
  // Where each bucket starts, and the entries in their order: side by side,
  // each written once.
  const auto starts = std::unique_ptr<char[]>(new char[count]);
  entries_ = std::unique_ptr<Entry[]>(new Entry[count]);
  entryCount_ = count;
  SideBySide(std::size_t{0}, count, [&](std::size_t i) {
    const Pending& p = pending[i];
    starts[i] = i == 0 || p.group != pending[i - 1].group || p.den != pending[i - 1].den ||
                p.rem != pending[i - 1].rem;
    entries_[i] = p.entry;
  });
  const auto bucketCount =
      static_cast<std::size_t>(std::count(starts.get(), starts.get() + count, 1));
  buckets_.clear();
  buckets_.reserve(bucketCount);
  slots_.assign(std::bit_ceil(2 * bucketCount + 1), 0);
  slotMask_ = slots_.size() - 1;
  for (std::size_t i = 0; i < count;) {
    const Pending& head = pending[i];
    std::size_t j = i + 1;
    while (j < count && starts[j] == 0) ++j;
    std::size_t slot = Hash(head.group, head.den, head.rem) & slotMask_;
    while (slots_[slot] != 0) slot = (slot + 1) & slotMask_;
    buckets_.push_back({head.group, head.den, head.rem, static_cast<std::uint32_t>(i),
                        static_cast<std::uint32_t>(j)});
    slots_[slot] = static_cast<std::uint32_t>(buckets_.size());
    i = j;
  }
}

}  // namespace morvane
