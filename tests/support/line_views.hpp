// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/arrangement_reader.hpp"
#include "views/hit_views.hpp"
#include "views/view_choice.hpp"

#include <string_view>

namespace morvane {

// The views of result lines read back, which the views of decided hits are
// held to.
// Adds the view of every line of the block (each ended by '\n') to `viewed`.
// A hit line goes through the filter, then into the format or the tally;
// any other line stays as it is in the lines format and is left out in the
// others. Throws std::runtime_error for a hit line that holds no arrangement
// of the row.
void ViewLines(std::string_view block, const ViewChoice& choice, const ArrangementReader& reader,
               ViewedLines& viewed);

}  // namespace morvane
