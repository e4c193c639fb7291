// SPDX-License-Identifier: MIT
#pragma once

#include "search/split/hit_key.hpp"

#include <cstdint>
#include <vector>

namespace morvane {

// The hits the families find in a range of sign codes: kept up to a limit,
// counted beyond it, so that a range with more hits than it can hold is
// noticed without the memory they would take.
class HitCollector {
 public:
  explicit HitCollector(std::size_t limit) : limit_(limit) {}

  void Add(const HitKey& hit) {
    ++count_;
    if (keys_.size() < limit_) keys_.push_back(hit);
  }
  bool overflowed() const { return count_ > keys_.size(); }
  std::uint64_t count() const { return count_; }
  std::vector<HitKey>& keys() { return keys_; }

 private:
  std::size_t limit_;
  std::uint64_t count_ = 0;
  std::vector<HitKey> keys_;
};

}  // namespace morvane
