// SPDX-License-Identifier: MIT
#pragma once

#include "search/parallel/side_by_side.hpp"
#include "search/split/bare_array.hpp"
#include "search/split/exact_fraction.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace morvane {

class ImageReader;
class ImageWriter;

// Parts of arrangements kept for look-ups by the value that completes them
// to a whole number: grouped by a key of the caller's (which parts may be
// joined) and by denominator and remainder in lowest terms, each group
// sorted by floor. Filled, then sealed, then read by any number of threads.
class SumStore {
 public:
  // Adds the parts of `shares` lists, side by side, part j of list s being
  // {group, value, order} = part(s, j) for j < sizeOf(s), then seals the
  // store. Once list s is read, done(s) is called: its storage may go.
  template <class SizeOf, class PartAt, class Done>
  void Fill(std::size_t shares, SizeOf&& sizeOf, PartAt&& part, Done&& done) {
    std::vector<std::size_t> firsts(shares + 1, 0);  // of each list's parts
    for (std::size_t s = 0; s < shares; ++s) firsts[s + 1] = firsts[s] + sizeOf(s);
    const std::size_t count = firsts[shares];
    // Parts left to read in each list: the stretch that reads its last one
    // lets it go.
    const auto left = std::make_unique<std::atomic<std::size_t>[]>(shares);
    for (std::size_t s = 0; s < shares; ++s) {
      left[s].store(firsts[s + 1] - firsts[s], std::memory_order_relaxed);
      if (firsts[s + 1] == firsts[s]) done(s);
    }
    // Read in equal stretches, however the lists differ in length: each
    // part goes at once into its stretch's bucket, and only its entry is
    // kept until the store is sealed.
    const std::size_t stretches = (count + kFillStretch - 1) / kFillStretch;
    std::vector<Stretch> read(stretches);
    std::vector<std::vector<Wide>> wide(stretches);
    SideBySide(std::size_t{0}, stretches, [&](std::size_t t) {
      const std::size_t from = t * kFillStretch;
      const std::size_t to = std::min(count, from + kFillStretch);
      Stretch& own = read[t];
      own.bucketOf.resize(to - from);
      own.entries = BareArray<Entry>(to - from);
      std::vector<std::uint32_t> table(64, 0);  // a bucket's index plus one
      std::size_t s = static_cast<std::size_t>(
          std::upper_bound(firsts.begin(), firsts.end(), from) - firsts.begin() - 1);
      for (std::size_t i = from; i < to; ++s) {
        const std::size_t end = std::min(to, firsts[s + 1]);
        const std::size_t readHere = end - i;
        for (; i < end; ++i) {
          const auto [group, value, order] = part(s, i - firsts[s]);
          if (!Narrow(value)) {
            own.bucketOf[i - from] = kGap;  // no part of the store
            wide[t].push_back({group, value, order});
            continue;
          }
          const auto den = static_cast<std::uint64_t>(value.den);
          const auto rem = static_cast<std::uint64_t>(value.rem);
          const std::uint32_t b = Place(own.buckets, table, Hash(group, den, rem), group, den, rem);
          ++own.buckets[b].end;
          own.bucketOf[i - from] = static_cast<std::uint16_t>(b);
          own.entries[i - from] = {static_cast<std::int64_t>(value.floor), order};
        }
        if (readHere > 0 && left[s].fetch_sub(readHere, std::memory_order_acq_rel) == readHere)
          done(s);
      }
    });
    // Wide parts are rare.
    for (const std::vector<Wide>& w : wide) wide_.insert(wide_.end(), w.begin(), w.end());
    Seal(read);
  }
  std::size_t size() const { return entryCount_ + wide_.size(); }
  // A filled store into an image, and back.
  void Save(ImageWriter& image) const;
  void Load(ImageReader& image);
  // The parts of several filled stores, as if they had been filled together.
  void Merge(std::span<const SumStore> stores);

  // Calls found(floor, order) for every part of the group whose denominator
  // and remainder are those given and whose floor lies in low..high.
  template <class Found>
  void Find(std::uint64_t group, UInt128 den, UInt128 rem, Int128 low, Int128 high,
            Found&& found) const {
    if (low > high) return;
    if ((den >> 64) == 0 && !slots_.empty()) {
      const Bucket* bucket =
          Lookup(group, static_cast<std::uint64_t>(den), static_cast<std::uint64_t>(rem));
      if (bucket != nullptr && low <= kLargest && high >= -kLargest) {
        const std::int64_t from = low < -kLargest ? -kLargest : static_cast<std::int64_t>(low);
        const std::int64_t to = high > kLargest ? kLargest : static_cast<std::int64_t>(high);
        const Entry* begin = entries_.get() + bucket->begin;
        const Entry* end = entries_.get() + bucket->end;
        const Entry* at = LowerBound(begin, end, from);
        for (; at != end && at->floor <= to; ++at) found(Int128{at->floor}, at->order);
      }
    }
    for (const Wide& w : wide_) {
      if (w.group == group && w.value.den == den && w.value.rem == rem && w.value.floor >= low &&
          w.value.floor <= high) {
        found(w.value.floor, w.order);
      }
    }
  }

 private:
  // Floors stored in 64 bits stay within this, so that no sum of two overflows.
  static constexpr std::int64_t kLargest = std::int64_t{1} << 62;

  struct Entry {
    std::int64_t floor;
    std::uint64_t order;
  };
  struct Bucket {
    std::uint64_t group = 0;
    std::uint64_t den = 0;
    std::uint64_t rem = 0;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
  };
  // The parts that a stretch of Fill read, in buckets of its own: a few in
  // most, however many parts.
  struct Stretch {
    std::vector<Bucket> buckets;          // end: its size; begin: the store's bucket
    std::vector<std::uint16_t> bucketOf;  // each part's; kGap for one not stored
    BareArray<Entry> entries;             // each part's
    std::vector<std::uint32_t> at;        // where its parts of each bucket go next
  };
  static constexpr std::uint16_t kGap = 0xFFFF;
  struct Wide {
    std::uint64_t group;
    SplitValue value;
    std::uint64_t order;
  };

  static bool Narrow(const SplitValue& value) {
    return (value.den >> 64) == 0 && value.floor >= -kLargest && value.floor <= kLargest;
  }
  // Parts read in a stretch of Fill: fewer than kGap.
  static constexpr std::size_t kFillStretch = std::size_t{1} << 12;
  // The stretches' parts into the store's buckets, which lie by hash and
  // then by key. Each stretch's memory goes once its parts are in.
  void Seal(std::vector<Stretch>& read);
  // The index in `buckets` of the bucket of group, den and rem, added if
  // new; `table` holds each one's index plus one by hash, and grows.
  static std::uint32_t Place(std::vector<Bucket>& buckets, std::vector<std::uint32_t>& table,
                             std::uint64_t hash, std::uint64_t group, std::uint64_t den,
                             std::uint64_t rem);
  // The look-up slots of the buckets, placed in their order.
  void PlaceSlots();

  static std::uint64_t Hash(std::uint64_t group, std::uint64_t den, std::uint64_t rem) {
    std::uint64_t h =
        group * 0x9E3779B97F4A7C15ull ^ den * 0xC2B2AE3D27D4EB4Full ^ rem * 0x165667B19E3779F9ull;
    return h ^ (h >> 29);
  }
  const Bucket* Lookup(std::uint64_t group, std::uint64_t den, std::uint64_t rem) const {
    for (std::size_t i = Hash(group, den, rem) & slotMask_;; i = (i + 1) & slotMask_) {
      const std::uint32_t slot = slots_[i];
      if (slot == 0) return nullptr;
      const Bucket& b = buckets_[slot - 1];
      if (b.den == den && b.rem == rem && b.group == group) return &b;
    }
  }
  static const Entry* LowerBound(const Entry* begin, const Entry* end, std::int64_t floor) {
    std::size_t count = static_cast<std::size_t>(end - begin);
    while (count > 0) {
      const std::size_t half = count / 2;
      if (begin[half].floor < floor) {
        begin += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
    return begin;
  }

  std::unique_ptr<Entry[]> entries_;
  std::size_t entryCount_ = 0;
  std::vector<Bucket> buckets_;
  std::vector<std::uint32_t> slots_;  // a bucket's index plus one; 0: empty
  std::size_t slotMask_ = 0;
  std::vector<Wide> wide_;
};

}  // namespace morvane
