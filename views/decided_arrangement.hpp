// SPDX-License-Identifier: MIT
#pragma once

#include "search/decided_hit.hpp"
#include "search/run_settings.hpp"
#include "views/arrangement.hpp"

#include <array>
#include <cstdint>

namespace morvane {

// The arrangements of one run's decided hits: the row's numbers, the signs
// of the hit's sign code, the pairs of its placement, the marks of its mask.
class ArrangementMaker {
 public:
  explicit ArrangementMaker(const RunSettings& run);

  // The hit's arrangement, until the next call. Hits come by sign code:
  // their signs are worked out once for each.
  const Arrangement& Make(const DecidedHit& hit);

 private:
  int signSlots_ = 0;
  int markable_ = 0;  // numbers that may carry a mark, from the left
  std::uint32_t signCode_ = 0;
  Arrangement made_;
};

}  // namespace morvane
