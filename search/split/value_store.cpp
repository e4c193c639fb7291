// SPDX-License-Identifier: MIT
#include "search/split/value_store.hpp"

#include "search/parallel/side_by_side.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace morvane {

void ValueStore::Add(int pairs, const Fraction& value, std::uint64_t order) {
  pending_.push_back({pairs, Bits(ToDouble(value)) >> kDroppedBits, {value, order}});
}

void ValueStore::AddApprox(int pairs, double approx, std::uint64_t order) {
  pending_.push_back({pairs, Bits(approx) >> kDroppedBits, {{0, 1}, order}});
}

void ValueStore::Merge(std::vector<ValueStore>& shares) {
  std::size_t count = pending_.size();
  for (const ValueStore& share : shares) count += share.pending_.size();
  pending_.reserve(count);
  for (ValueStore& share : shares) {
    pending_.insert(pending_.end(), share.pending_.begin(), share.pending_.end());
    std::vector<Pending>().swap(share.pending_);
  }
}

void ValueStore::Seal() {
  // Sorted by pairs, then bucket: the two packed in one word.
  const auto before = [](const Pending& a, const Pending& b) {
    return (std::uint64_t(a.pairs) << 62 | a.key) < (std::uint64_t(b.pairs) << 62 | b.key);
  };
  SortSideBySide(pending_.begin(), pending_.end(), before);
  if (pending_.size() >= std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("too many parts");
  entries_.clear();
  entries_.reserve(pending_.size());
  std::size_t bucketCount = 0;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    entries_.push_back(pending_[i].entry);
    if (i == 0 || pending_[i].pairs != pending_[i - 1].pairs ||
        pending_[i].key != pending_[i - 1].key) {
      ++bucketCount;
    }
  }
  groups_.fill(0);
  for (const Pending& p : pending_) ++groups_[p.pairs + 1];
  for (int p = 1; p <= 4; ++p) groups_[p] += groups_[p - 1];

  slots_.assign(std::bit_ceil(2 * bucketCount + 1), Bucket{});
  slotMask_ = slots_.size() - 1;
  for (std::size_t i = 0; i < pending_.size();) {
    std::size_t j = i;
    while (j < pending_.size() && pending_[j].pairs == pending_[i].pairs &&
           pending_[j].key == pending_[i].key) {
      ++j;
    }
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
  for (std::uint32_t i = 0; i < entries_.size(); ++i)
    byValue_[i] = {ToDouble(entries_[i].value), i};
  for (int pairs = 0; pairs <= 3; ++pairs) {
    std::sort(byValue_.begin() + groups_[pairs], byValue_.begin() + groups_[pairs + 1],
              [](const ByValue& a, const ByValue& b) { return a.approx < b.approx; });
  }
}

}  // namespace morvane
