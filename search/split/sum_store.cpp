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

void SumStore::PlaceSlots() {
  slots_.clear();
  slotMask_ = 0;
  if (entryCount_ == 0 && buckets_.empty()) return;  // never sealed
  slots_.assign(std::bit_ceil(2 * buckets_.size() + 1), 0);
  slotMask_ = slots_.size() - 1;
  for (std::size_t i = 0; i < buckets_.size(); ++i) {
    const Bucket& b = buckets_[i];
    std::size_t slot = Hash(b.group, b.den, b.rem) & slotMask_;
    while (slots_[slot] != 0) slot = (slot + 1) & slotMask_;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

void SumStore::Merge(std::span<const SumStore> stores) {
  // Each store's buckets lie in Seal's order, by hash and then by key: one
  // pass through them all in that order joins buckets of equal keys.
  struct Next {
    const SumStore* store;
    std::size_t bucket = 0;
    std::uint64_t hash = 0;  // of that bucket
  };
  std::vector<Next> next;
  std::size_t count = 0;
  wide_.clear();
  for (const SumStore& store : stores) {
    count += store.entryCount_;
    wide_.insert(wide_.end(), store.wide_.begin(), store.wide_.end());
    next.push_back({&store});
  }
  if (count > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many parts");
  const auto bucketOf = [](const Next& n) -> const Bucket* {
    return n.bucket < n.store->buckets_.size() ? &n.store->buckets_[n.bucket] : nullptr;
  };
  const auto hashOf = [&](Next& n) {
    if (const Bucket* b = bucketOf(n)) n.hash = Hash(b->group, b->den, b->rem);
  };
  for (Next& n : next) hashOf(n);
  const auto before = [](std::uint64_t hash, const Bucket& b, std::uint64_t leastHash,
                         const Bucket& least) {
    if (hash != leastHash) return hash < leastHash;
    return std::tie(b.group, b.den, b.rem) < std::tie(least.group, least.den, least.rem);
  };
  entries_ = std::unique_ptr<Entry[]>(new Entry[count]);
  entryCount_ = count;
  buckets_.clear();
  Entry* into = entries_.get();
  std::vector<std::pair<const Entry*, const Entry*>> ranges;
  for (;;) {
    const Next* least = nullptr;
    for (const Next& n : next) {
      const Bucket* b = bucketOf(n);
      if (b != nullptr && (least == nullptr || before(n.hash, *b, least->hash, *bucketOf(*least))))
        least = &n;
    }
    if (least == nullptr) break;
    const Bucket key = *bucketOf(*least);
    // The key's entries in each store, joined by floor into one bucket.
    ranges.clear();
    for (Next& n : next) {
      const Bucket* b = bucketOf(n);
      if (b == nullptr || b->group != key.group || b->den != key.den || b->rem != key.rem) continue;
      ranges.emplace_back(n.store->entries_.get() + b->begin, n.store->entries_.get() + b->end);
      ++n.bucket;
      hashOf(n);
    }
    Entry* const begin = into;
    for (;;) {
      std::pair<const Entry*, const Entry*>* lowest = nullptr;
      for (auto& range : ranges) {
        if (range.first != range.second &&
            (lowest == nullptr || range.first->floor < lowest->first->floor))
          lowest = &range;
      }
      if (lowest == nullptr) break;
      *into++ = *lowest->first++;
    }
    buckets_.push_back({key.group, key.den, key.rem,
                        static_cast<std::uint32_t>(begin - entries_.get()),
                        static_cast<std::uint32_t>(into - entries_.get())});
  }
  PlaceSlots();
}

}  // namespace morvane
