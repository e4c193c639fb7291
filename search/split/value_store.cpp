// SPDX-License-Identifier: MIT
#include "search/split/value_store.hpp"

#include "search/parallel/side_by_side.hpp"
#include "search/split/sort_by_bytes.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace morvane {

void ValueStore::Add(int pairs, const Fraction& value, std::uint64_t order) {
  pending_.push_back(ToPending(pairs, value, order));
}

void ValueStore::AddApprox(int pairs, double approx, std::uint64_t order) {
  pending_.push_back({pairs, Bits(approx) >> kDroppedBits, {{0, 1}, order}});
}

namespace {

// Parts that one thread copies or converts at a time when a store is made:
// a range's small stores in one piece, on its own thread.
constexpr std::size_t kPartsAtATime = std::size_t{1} << 14;

// Slots that one thread places at a time, and the most stretches of them:
// each stretch looks at every bucket for those whose own slot it holds.
constexpr std::size_t kSlotsAtATime = std::size_t{1} << 14;
constexpr std::size_t kMostSlotStretches = 16;

// body(t) for t below `count`: side by side where there is more than one.
template <class Body>
void EachStretch(std::size_t count, Body&& body) {
  if (count == 1) return body(std::size_t{0});
  SideBySide(std::size_t{0}, count, body);
}

}  // namespace

void ValueStore::SortByWord(BareArray<Sorted>& sorted) {
  const auto before = [](const Sorted& a, const Sorted& b) {
    return a.word < b.word || (a.word == b.word && a.at < b.at);
  };
  // Many sort side by side; few, by comparison.
  constexpr std::size_t kMost = std::size_t{1} << 16;
  if (sorted.size() < kFewestSortedByBytes || sorted.size() >= kMost) {
    SortSideBySide(sorted.begin(), sorted.end(), before);
    return;
  }
  // Each pass keeps the order of equal bytes: the parts are filled in the
  // order of `at`, so equal words end in that order too.
  BareArray<Sorted> other(sorted.size());
  const Sorted* const into = SortByBytes(sorted.data(), other.data(), sorted.size(),
                                         [](const Sorted& s) { return s.word; });
  if (into != sorted.data()) sorted = std::move(other);
}

std::vector<std::span<const ValueStore::Pending>> ValueStore::Lists() const {
  std::vector<std::span<const Pending>> lists{placed_};
  lists.insert(lists.end(), merged_.begin(), merged_.end());
  lists.emplace_back(pending_);
  return lists;
}

void ValueStore::Merge(std::vector<ValueStore>& shares) {
  // The shares' parts stay where they were added until the store is sealed.
  for (ValueStore& share : shares) {
    if (!share.placed_.empty()) merged_.emplace_back(share.placed_.begin(), share.placed_.end());
    for (std::vector<Pending>& list : share.merged_) merged_.push_back(std::move(list));
    if (!share.pending_.empty()) merged_.push_back(std::move(share.pending_));
    share = {};
  }
}

void ValueStore::Extend(std::size_t count) {
  std::size_t size = count;
  for (const std::span<const Pending> list : Lists()) size += list.size();
  BareArray<Pending> all(size);
  Pending* into = all.data();
  for (const std::span<const Pending> list : Lists())
    into = std::copy(list.begin(), list.end(), into);
  *this = {};
  placed_ = std::move(all);
}

void ValueStore::Seal() {
  const std::vector<std::span<const Pending>> lists = Lists();
  std::vector<std::size_t> firsts(lists.size() + 1, 0);  // of each list's parts
  for (std::size_t l = 0; l < lists.size(); ++l) firsts[l + 1] = firsts[l] + lists[l].size();
  const std::size_t count = firsts.back();
  if (count >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many parts");
  const std::size_t stretches =
      std::max<std::size_t>(1, (count + kPartsAtATime - 1) / kPartsAtATime);
  const auto from = [](std::size_t t) { return t * kPartsAtATime; };
  const auto to = [count](std::size_t t) { return std::min(count, (t + 1) * kPartsAtATime); };
  const auto part = [&](const Sorted& s) -> const Pending& {
    return lists[s.at >> 32][s.at & 0xFFFFFFFF];
  };

  BareArray<Sorted> sorted(count);
  EachStretch(stretches, [&](std::size_t t) {
    std::size_t l = static_cast<std::size_t>(
        std::upper_bound(firsts.begin(), firsts.end(), from(t)) - firsts.begin() - 1);
    for (std::size_t i = from(t); i < to(t); ++l) {
      for (const std::size_t end = std::min(to(t), firsts[l + 1]); i < end; ++i) {
        const Pending& p = lists[l][i - firsts[l]];
        sorted[i] = {std::uint64_t(p.pairs) << 62 | p.key,
                     std::uint64_t(l) << 32 | (i - firsts[l])};
      }
    }
  });
  SortByWord(sorted);
  for (int p = 0; p <= 4; ++p) {
    groups_[p] =
        static_cast<std::uint32_t>(std::lower_bound(sorted.begin(), sorted.end(), std::uint64_t(p),
                                                    [](const Sorted& a, std::uint64_t pairs) {
                                                      return a.word >> 62 < pairs;
                                                    }) -
                                   sorted.begin());
  }

  // The entries in order, and where each bucket starts.
  entries_ = BareArray<Entry>(count);
  std::vector<std::vector<std::uint32_t>> starts(stretches);
  EachStretch(stretches, [&](std::size_t t) {
    for (std::size_t i = from(t); i < to(t); ++i) {
      entries_[i] = part(sorted[i]).entry;
      if (i == 0 || sorted[i].word != sorted[i - 1].word)
        starts[t].push_back(static_cast<std::uint32_t>(i));
    }
  });
  std::vector<std::size_t> firstBucket(stretches + 1, 0);
  std::vector<std::uint32_t> nextStart(stretches + 1, static_cast<std::uint32_t>(count));
  for (std::size_t t = 0; t < stretches; ++t)
    firstBucket[t + 1] = firstBucket[t] + starts[t].size();
  for (std::size_t t = stretches; t-- > 0;)
    nextStart[t] = starts[t].empty() ? nextStart[t + 1] : starts[t].front();
  BareArray<Bucket> buckets(firstBucket.back());
  EachStretch(stretches, [&](std::size_t t) {
    const std::vector<std::uint32_t>& own = starts[t];
    for (std::size_t k = 0; k < own.size(); ++k) {
      const std::uint64_t word = sorted[own[k]].word;
      const std::uint32_t end = k + 1 < own.size() ? own[k + 1] : nextStart[t + 1];
      buckets[firstBucket[t] + k] = {word & ((std::uint64_t{1} << 62) - 1),
                                     static_cast<int>(word >> 62), own[k], end};
    }
  });

  const auto letGo = [&] {
    placed_ = {};
    std::vector<std::vector<Pending>>().swap(merged_);
    std::vector<Pending>().swap(pending_);  // its memory too: "= {}" would keep it
    sorted = {};
  };
  if (stretches == 1) {
    letGo();
    PlaceSlots(buckets);
    return;
  }
  // A large store's parts are freed while its slots are placed.
  AllSideBySide(letGo, [&] { PlaceSlots(buckets); });
}

void ValueStore::PlaceSlots(std::span<const Bucket> buckets) {
  slots_ = {};
  slotMask_ = 0;
  if (buckets.empty() && entries_.empty()) return;  // never sealed
  const std::size_t size = std::bit_ceil(2 * buckets.size() + 1);
  slots_ = BareArray<Bucket>(size);
  slotMask_ = size - 1;
  // Each stretch of slots takes the buckets whose own slot it holds, in
  // their order; those that run past its end are placed after, one by one.
  const std::size_t stretches =
      std::clamp<std::size_t>(size / kSlotsAtATime, 1, kMostSlotStretches);
  const std::size_t length = size / stretches;
  std::vector<std::vector<const Bucket*>> overflow(stretches);
  EachStretch(stretches, [&](std::size_t t) {
    const std::size_t from = t * length;
    const std::size_t to = from + length;
    std::fill(slots_.begin() + from, slots_.begin() + to, Bucket{});
    for (const Bucket& b : buckets) {
      std::size_t slot = Hash(b.pairs, b.key) & slotMask_;
      if (slot < from || slot >= to) continue;
      while (slot < to && slots_[slot].end != 0) ++slot;
      if (slot == to) {
        overflow[t].push_back(&b);
      } else {
        slots_[slot] = b;
      }
    }
  });
  for (const std::vector<const Bucket*>& stretch : overflow) {
    for (const Bucket* b : stretch) {
      std::size_t slot = Hash(b->pairs, b->key) & slotMask_;
      while (slots_[slot].end != 0) slot = (slot + 1) & slotMask_;
      slots_[slot] = *b;
    }
  }
}

void ValueStore::SortByValue() {
  byValue_.resize(entries_.size());
  StretchesSideBySide(
      std::size_t{0}, entries_.size(), kPartsAtATime, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
          byValue_[i] = {ToDouble(entries_[i].value), static_cast<std::uint32_t>(i)};
      });
  for (int pairs = 0; pairs <= 3; ++pairs) {
    SortSideBySide(byValue_.begin() + groups_[pairs], byValue_.begin() + groups_[pairs + 1],
                   [](const ByValue& a, const ByValue& b) { return a.approx < b.approx; });
  }
}

}  // namespace morvane
