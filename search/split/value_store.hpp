// SPDX-License-Identifier: MIT
#pragma once

#include "search/split/bare_array.hpp"
#include "search/split/exact_fraction.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace morvane {

class ImageReader;
class ImageWriter;

// Parts of arrangements kept for look-ups by exact value, grouped by their
// pairs of brackets (0 to 3). A look-up gives the value sought as a double
// within a relative 2^-42 of the exact one; the parts near it are then
// compared exactly by the caller. Filled, then sealed, then read by any
// number of threads.
class ValueStore {
 public:
  struct Entry {
    Fraction value;  // exact, not necessarily in lowest terms
    std::uint64_t order;
  };

  void Add(int pairs, const Fraction& value, std::uint64_t order);
  // An entry known only by its double (a value some other part needs); its
  // value stays 0 and `order` is the caller's.
  void AddApprox(int pairs, double approx, std::uint64_t order);
  // Adds what was added to each of `shares`, which are left empty.
  void Merge(std::vector<ValueStore>& shares);
  // Room for `count` parts more, each then put in its own place by AddAt,
  // side by side, before the store is sealed.
  void Extend(std::size_t count);
  void AddAt(std::size_t place, int pairs, const Fraction& value, std::uint64_t order) {
    placed_[place] = ToPending(pairs, value, order);
  }
  void Seal();
  // After Seal: orders each group's parts by value too, for FindBetween.
  void SortByValue();
  std::size_t size() const { return entries_.size(); }
  // A sealed store into an image, and back.
  void Save(ImageWriter& image) const;
  void Load(ImageReader& image);

  // Calls found(entry) for every part of the group whose value's double
  // lies in low..high (after SortByValue): the caller widens the bounds by
  // the doubles' errors and checks each part exactly.
  template <class Found>
  void FindBetween(int pairs, double low, double high, Found&& found) const {
    const auto begin = byValue_.begin() + groups_[pairs];
    const auto end = byValue_.begin() + groups_[pairs + 1];
    auto at = std::lower_bound(
        begin, end, low, [](const ByValue& entry, double bound) { return entry.approx < bound; });
    for (; at != end && at->approx <= high; ++at) found(entries_[at->index]);
  }

  // Calls found(entry) for every part of the group whose value may be
  // `approx`: the caller checks it exactly.
  template <class Found>
  void FindNear(int pairs, double approx, Found&& found) const {
    const std::uint64_t bits = Bits(approx);
    const std::uint64_t key = bits >> kDroppedBits;
    Probe(pairs, key, found);
    // The exact value's own double may fall into the next bucket.
    const std::uint64_t low = bits & ((std::uint64_t{1} << kDroppedBits) - 1);
    if (low < kMargin) Probe(pairs, key - 1, found);
    if (low >= (std::uint64_t{1} << kDroppedBits) - kMargin) Probe(pairs, key + 1, found);
  }

  // Every part of the group.
  template <class Found>
  void ForAll(int pairs, Found&& found) const {
    for (std::uint32_t i = groups_[pairs]; i < groups_[pairs + 1]; ++i) found(entries_[i]);
  }
  // Every part, with its pairs.
  template <class Found>
  void ForEach(Found&& found) const {
    for (int pairs = 0; pairs <= 3; ++pairs) {
      for (std::uint32_t i = groups_[pairs]; i < groups_[pairs + 1]; ++i) found(entries_[i], pairs);
    }
  }

 private:
  // Doubles within a relative 2^-32 share a bucket but near its ends; the
  // two doubles of one value, both within a relative 2^-42 of it, differ by
  // less than kMargin units in the last place.
  static constexpr int kDroppedBits = 20;  // keys keep 44 bits
  static constexpr std::uint64_t kMargin = std::uint64_t{1} << 12;

  static std::uint64_t Bits(double approx) {
    if (approx == 0) return 0;
    std::uint64_t bits;
    std::memcpy(&bits, &approx, sizeof bits);
    return bits;
  }
  static std::uint64_t Hash(int pairs, std::uint64_t key) {
    const std::uint64_t h =
        (key + static_cast<std::uint64_t>(pairs) * 0x51ED27ull) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 31);
  }

  template <class Found>
  void Probe(int pairs, std::uint64_t key, Found& found) const {
    if (slots_.empty()) return;
    for (std::size_t i = Hash(pairs, key) & slotMask_;; i = (i + 1) & slotMask_) {
      const Bucket& b = slots_[i];
      if (b.end == 0) return;
      if (b.key == key && b.pairs == pairs) {
        for (std::uint32_t e = b.begin; e < b.end; ++e) found(entries_[e]);
        return;
      }
    }
  }

  struct Pending {
    int pairs;
    std::uint64_t key;
    Entry entry;
  };
  static Pending ToPending(int pairs, const Fraction& value, std::uint64_t order) {
    return {pairs, Bits(ToDouble(value)) >> kDroppedBits, {value, order}};
  }
  struct Bucket {
    std::uint64_t key = 0;
    int pairs = 0;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;  // 0: an empty slot
  };

  // An entry whose value fits 64 bits, as an image keeps it: most do, in
  // half the bytes.
  struct NarrowEntry {
    std::int64_t num, den;
    std::uint64_t order;
  };
  // A bucket as an image keeps it: no padding of unknown bytes.
  struct SavedBucket {
    std::uint64_t key;
    std::int32_t pairs;
    std::uint32_t begin, end;
    std::uint32_t unused = 0;
  };

  struct ByValue {
    double approx;
    std::uint32_t index;  // of the entry
  };
  // A part's place in Seal's order: by pairs, then bucket (the two packed
  // in one word), then as added. Sorted in place of the larger parts.
  struct Sorted {
    std::uint64_t word;
    std::uint64_t at;  // list << 32 | index, in Lists()
  };

  // By word, and equal words by `at`, which the parts are filled in.
  static void SortByWord(BareArray<Sorted>& sorted);
  // Every part added so far, in the order Seal takes them.
  std::vector<std::span<const Pending>> Lists() const;
  // The look-up slots of `buckets`, which lie in the order of their parts.
  void PlaceSlots(std::span<const Bucket> buckets);

  BareArray<Pending> placed_;                 // by Extend: the parts so far, and its room
  std::vector<std::vector<Pending>> merged_;  // by Merge: the shares' parts, after those
  std::vector<Pending> pending_;              // by Add, last
  BareArray<Entry> entries_;
  std::vector<ByValue> byValue_;           // by group, each ascending
  std::array<std::uint32_t, 5> groups_{};  // entries of pairs p: groups_[p]..groups_[p + 1]
  BareArray<Bucket> slots_;
  std::size_t slotMask_ = 0;
};

}  // namespace morvane
