// SPDX-License-Identifier: MIT
#pragma once

#include "search/decided_hit.hpp"
#include "search/run_settings.hpp"
#include "views/arrangement.hpp"
#include "views/view_choice.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace morvane {

// What a view makes of hits: the text for standard output, and what it
// counts on the way.
struct ViewedLines {
  std::string text;
  std::array<std::int64_t, 4> leftOut{};  // by --essential-brackets, by the number of pairs
  std::vector<std::pair<LineKind, std::int64_t>>
      tallied;  // kind and value of hits kept for the tally
};

// Adds the view of the run's decided hits, in the result list's order, to
// `viewed`: each goes through the filter, then into the format or the tally.
void ViewDecided(std::span<const DecidedHit> hits, const ViewChoice& choice, const RunSettings& run,
                 ViewedLines& viewed);

}  // namespace morvane
