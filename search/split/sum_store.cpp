// SPDX-License-Identifier: MIT
#include "search/split/sum_store.hpp"

#include "search/parallel/side_by_side.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <tuple>

namespace morvane {

// Builds the store by a counting scatter: bucket sizes are added up, prefix sums turn them into
// ranges, the entries are copied to their places, and each bucket is then sorted by floor so that
// Find can search it by halving.
void SumStore::Seal(std::vector<Stretch>& read) {
  std::size_t parts = 0;
  for (const Stretch& stretch : read) parts += stretch.bucketOf.size();
  // Buckets hold 32-bit offsets into the entries. The sum includes kGap parts, so it is never
  // below the number of entries.
  if (parts > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many parts");
  // The stretches' buckets into the store's, each stretch's parts of one
  // after the earlier stretches' parts.
  buckets_.clear();
  std::vector<std::uint32_t> table(64, 0);
  for (Stretch& local : read) {
    local.at.resize(local.buckets.size());
    for (std::size_t b = 0; b < local.buckets.size(); ++b) {
      const Bucket& l = local.buckets[b];
      const std::uint32_t g =
          Place(buckets_, table, Hash(l.group, l.den, l.rem), l.group, l.den, l.rem);
      // For now an offset within the store's bucket: if two stretches hold 3 and 2 parts of one
      // key, they get 0 and 3, and the bucket's end grows to 5.
      local.at[b] = buckets_[g].end;
      buckets_[g].end += l.end;
      // From here on the local begin carries the index of the store's bucket, which the copying
      // below needs to find its range.
      local.buckets[b].begin = g;
    }
  }
  std::uint32_t count = 0;
  for (Bucket& b : buckets_) {
    // Sizes 5 and 2 become the ranges 0 to 5 and 5 to 7, ends excluded.
    b.begin = count;
    count += b.end;
    b.end = count;
  }
  entries_ = std::unique_ptr<Entry[]>(new Entry[count]);
  entryCount_ = count;
  // No locks are needed: the offsets give each stretch slots that no other stretch writes, and
  // buckets_ is only read meanwhile.
  SideBySide(std::size_t{0}, read.size(), [&](std::size_t t) {
    Stretch& local = read[t];
    for (std::size_t b = 0; b < local.buckets.size(); ++b)
      local.at[b] += buckets_[local.buckets[b].begin].begin;
    for (std::size_t i = 0; i < local.bucketOf.size(); ++i) {
      // Fill wrote no entry for this part; it is in wide_ instead.
      if (local.bucketOf[i] == kGap) continue;
      entries_[local.at[local.bucketOf[i]]++] = local.entries[i];
    }
    local = {};
  });
  // Each bucket by floor, the largest first and side by side.
  std::vector<std::uint32_t> bySize(buckets_.size());
  std::iota(bySize.begin(), bySize.end(), 0);
  const auto size = [&](std::uint32_t b) { return buckets_[b].end - buckets_[b].begin; };
  std::sort(bySize.begin(), bySize.end(), [&](std::uint32_t a, std::uint32_t b) {
    return size(a) > size(b) || (size(a) == size(b) && a < b);
  });
  EachSideBySide(std::size_t{0}, bySize.size(), [&](std::size_t i) {
    const Bucket& b = buckets_[bySize[i]];
    SortSideBySide(entries_.get() + b.begin, entries_.get() + b.end,
                   [](const Entry& x, const Entry& y) { return x.floor < y.floor; });
  });
  // By hash and then by key, as stores are merged.
  std::sort(buckets_.begin(), buckets_.end(), [](const Bucket& a, const Bucket& b) {
    // Only the bucket records move, not their entries, so ranges need not ascend from one bucket
    // to the next afterwards.
    const std::uint64_t ha = Hash(a.group, a.den, a.rem), hb = Hash(b.group, b.den, b.rem);
    if (ha != hb) return ha < hb;
    return std::tie(a.group, a.den, a.rem) < std::tie(b.group, b.den, b.rem);
  });
  // Slots hold bucket indexes, so they can be placed only after the sort has settled these.
  PlaceSlots();
}

std::uint32_t SumStore::Place(std::vector<Bucket>& buckets, std::vector<std::uint32_t>& table,
                              std::uint64_t hash, std::uint64_t group, std::uint64_t den,
                              std::uint64_t rem) {
  // Growing at half full keeps an empty slot for the probe below to end at: 64 slots become 128
  // once there are 32 buckets. The size must stay a power of two, as it serves as a mask.
  if (2 * buckets.size() >= table.size()) {
    table.assign(2 * table.size(), 0);
    for (std::size_t b = 0; b < buckets.size(); ++b) {
      std::size_t slot =
          Hash(buckets[b].group, buckets[b].den, buckets[b].rem) & (table.size() - 1);
      while (table[slot] != 0) slot = (slot + 1) & (table.size() - 1);
      table[slot] = static_cast<std::uint32_t>(b + 1);
    }
  }
  for (std::size_t slot = hash & (table.size() - 1);; slot = (slot + 1) & (table.size() - 1)) {
    if (table[slot] == 0) {
      buckets.push_back({group, den, rem, 0, 0});
      table[slot] = static_cast<std::uint32_t>(buckets.size());
      return table[slot] - 1;
    }
    const Bucket& b = buckets[table[slot] - 1];
    // Different keys can share a hash or a run of slots, so the whole key decides.
    if (b.group == group && b.den == den && b.rem == rem) return table[slot] - 1;
  }
}

void SumStore::PlaceSlots() {
  slots_.clear();
  slotMask_ = 0;
  // A store whose parts are all wide ends here too; Find sees the empty slots_ and goes straight
  // to wide_.
  if (entryCount_ == 0 && buckets_.empty()) return;  // never sealed
  // More than twice as many slots as buckets, so that Lookup meets an empty one for an absent key:
  // 3 buckets get 8 slots.
  slots_.assign(std::bit_ceil(2 * buckets_.size() + 1), 0);
  slotMask_ = slots_.size() - 1;
  for (std::size_t i = 0; i < buckets_.size(); ++i) {
    const Bucket& b = buckets_[i];
    std::size_t slot = Hash(b.group, b.den, b.rem) & slotMask_;
    while (slots_[slot] != 0) slot = (slot + 1) & slotMask_;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

// Replaces whatever this store held, so it must not itself be among `stores`, which are read until
// the end.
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
  // Must agree with the order of Seal's sort; otherwise equal keys would not come up together and
  // would end in separate buckets, of which Lookup finds just one.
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
      // A store has at most one bucket of a key, and as this key is the least left, a store that
      // has it is at it now.
      if (b == nullptr || b->group != key.group || b->den != key.den || b->rem != key.rem) continue;
      ranges.emplace_back(n.store->entries_.get() + b->begin, n.store->entries_.get() + b->end);
      ++n.bucket;
      hashOf(n);
    }
    Entry* const begin = into;
    for (;;) {
      std::pair<const Entry*, const Entry*>* lowest = nullptr;
      for (auto& range : ranges) {
        // Strictly less, so equal floors keep the order of the stores: 1, 4 and 2, 4 join as 1, 2,
        // 4, 4, the first store's 4 before the second's.
        if (range.first != range.second &&
            (lowest == nullptr || range.first->floor < lowest->first->floor))
          lowest = &range;
      }
      if (lowest == nullptr) break;
      *into++ = *lowest->first++;
    }
    // Buckets are added in hash and key order, so they need no sort, and the result can be merged
    // again.
    buckets_.push_back({key.group, key.den, key.rem,
                        static_cast<std::uint32_t>(begin - entries_.get()),
                        static_cast<std::uint32_t>(into - entries_.get())});
  }
  PlaceSlots();
}

}  // namespace morvane
