// SPDX-License-Identifier: MIT
#pragma once

#include "search/decided_hit.hpp"
#include "search/run_settings.hpp"
#include "views/arrangement_reader.hpp"
#include "views/view_choice.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane {

// What a view makes of result lines: the text for standard output, and what
// it counts on the way.
struct ViewedLines {
  std::string text;
  std::array<std::int64_t, 4> leftOut{};  // by --essential-brackets, by the number of pairs
  std::vector<std::pair<LineKind, std::int64_t>>
      tallied;  // kind and value of hits kept for the tally
};

// Adds the view of every line of the block (each ended by '\n') to `viewed`.
// A hit line goes through the filter, then into the format or the tally;
// any other line stays as it is in the lines format and is left out in the
// others. Throws std::runtime_error for a hit line that holds no arrangement
// of the row.
void ViewLines(std::string_view block, const ViewChoice& choice, const ArrangementReader& reader,
               ViewedLines& viewed);

// Adds the view of the run's decided hits, in the result list's order, to
// `viewed`: each goes through the filter, then into the format or the tally.
void ViewDecided(std::span<const DecidedHit> hits, const ViewChoice& choice, const RunSettings& run,
                 ViewedLines& viewed);

}  // namespace morvane
