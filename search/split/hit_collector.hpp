// SPDX-License-Identifier: MIT
#pragma once

#include "search/split/hit_key.hpp"

#include <cstdint>
#include <vector>

namespace morvane {

// Thrown when a range finds more hits than it may hold: the families stop
// at once, without the work or the memory the rest would take.
struct TooManyHits {};

// The hits the families find in a range of sign codes, up to a limit.
class HitCollector {
 public:
  explicit HitCollector(std::size_t limit) : limit_(limit) {}

  void Add(const HitKey& hit) {
    if (keys_.size() == limit_) throw TooManyHits{};
    keys_.push_back(hit);
  }
  std::vector<HitKey>& keys() { return keys_; }

 private:
  std::size_t limit_;
  std::vector<HitKey> keys_;
};

}  // namespace morvane
