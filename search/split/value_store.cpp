// SPDX-License-Identifier: MIT
#include "search/split/value_store.hpp"

#include "search/parallel/side_by_side.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <tuple>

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

}  // namespace

void ValueStore::Merge(std::vector<ValueStore>& shares) {
  std::vector<std::size_t> firsts(shares.size() + 1, pending_.size());
  for (std::size_t s = 0; s < shares.size(); ++s)
    firsts[s + 1] = firsts[s] + shares[s].pending_.size();
  pending_.resize(firsts.back());
  SideBySide(std::size_t{0}, shares.size(), [&](std::size_t s) {
    std::vector<Pending>& share = shares[s].pending_;
    std::copy(share.begin(), share.end(),
              pending_.begin() + static_cast<std::ptrdiff_t>(firsts[s]));
    std::vector<Pending>().swap(share);
  });
}

void ValueStore::Seal() {
  // Sorted by pairs, then bucket: the two packed in one word.
  const auto before = [](const Pending& a, const Pending& b) {
    return (std::uint64_t(a.pairs) << 62 | a.key) < (std::uint64_t(b.pairs) << 62 | b.key);
  };
  SortSideBySide(pending_.begin(), pending_.end(), before);
  const std::size_t count = pending_.size();
  if (count >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("too many parts");
  const auto starts = [&](std::size_t i) {
    return i == 0 || pending_[i].pairs != pending_[i - 1].pairs ||
           pending_[i].key != pending_[i - 1].key;
  };
  entries_.resize(count);
  std::vector<char> bucketStarts(count);
  StretchesSideBySide(std::size_t{0}, count, kPartsAtATime, [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      entries_[i] = pending_[i].entry;
      bucketStarts[i] = starts(i);
    }
  });
  const auto bucketCount =
      static_cast<std::size_t>(std::count(bucketStarts.begin(), bucketStarts.end(), 1));
  // Sorted by pairs first: each group starts where its pairs do.
  for (int p = 0; p <= 4; ++p) {
    groups_[p] = static_cast<std::uint32_t>(
        std::lower_bound(pending_.begin(), pending_.end(), p,
                         [](const Pending& a, int pairs) { return a.pairs < pairs; }) -
        pending_.begin());
  }

  slots_.assign(std::bit_ceil(2 * bucketCount + 1), Bucket{});
  slotMask_ = slots_.size() - 1;
  for (std::size_t i = 0; i < count;) {
    std::size_t j = i + 1;
    while (j < count && bucketStarts[j] == 0) ++j;
    std::size_t slot = Hash(pending_[i].pairs, pending_[i].key) & slotMask_;
    while (slots_[slot].end != 0) slot = (slot + 1) & slotMask_;
    slots_[slot] = {pending_[i].key, pending_[i].pairs, static_cast<std::uint32_t>(i),
                    static_cast<std::uint32_t>(j)};
    i = j;
  }
  std::vector<Pending>().swap(pending_);  // its memory too: "= {}" would keep it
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
