// SPDX-License-Identifier: MIT
#pragma once

#include "search/split/hit_key.hpp"
#include "search/split/in_place_counts.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace morvane {

// Thrown when a range finds more hits than it may hold: the families stop
// at once, without the work or the memory the rest would take.
struct TooManyHits {};

// The hits the families find in a range of sign codes: their keys, up to a
// limit, or their counts.
class HitCollector {
 public:
  // Room for `limit` keys is taken at once where blocks are mapped: pages
  // that no key reaches are never touched, and the keys never copied to grow.
  explicit HitCollector(std::size_t limit) : limit_(limit) {
    if (kBlocksMapped && limit <= kMostReserved) keys_.reserve(limit);
  }
  // Counted into `counts`, without a limit: no key is kept.
  explicit HitCollector(InPlaceCounts& counts) : counts_(&counts) {}

  void Add(const HitKey& hit) {
    ++found_;
    if (counts_ != nullptr) {
      counts_->Add(hit);
      return;
    }
    if (keys_.size() == limit_) throw TooManyHits{};
    keys_.push_back(hit);
  }
  // The hits of arrangements of one value and kind, `order` completed by
  // each of `ends`: counted at once, as one entry of their number, when the
  // counts ask nothing of a hit's own placement.
  void AddAlike(std::uint64_t order, std::span<const std::uint64_t> ends, std::int64_t value) {
    if (ends.empty()) return;
    if (counts_ != nullptr && counts_->CountsAlike()) {
      found_ += ends.size();
      counts_->Add({order | ends.front(), value}, static_cast<std::uint32_t>(ends.size()));
      return;
    }
    for (const std::uint64_t end : ends) Add({order | end, value});
  }
  HitKeys& keys() { return keys_; }
  // Hits found so far.
  std::size_t size() const { return found_; }

 private:
  static constexpr std::size_t kMostReserved = std::size_t{1} << 26;  // 1 GiB of keys

  std::size_t limit_ = 0;
  InPlaceCounts* counts_ = nullptr;
  std::size_t found_ = 0;
  HitKeys keys_;
};

}  // namespace morvane
