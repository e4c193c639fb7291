// SPDX-License-Identifier: MIT
#pragma once

#include "search/search_window.hpp"

#include <string>

namespace morvane::test_support {

// What the window holds when a user starts a run: the row of item rowItem
// with its label, the two edits' texts and the option boxes.
RunRequest MakeRequest(int rowItem, std::string year, std::string tolerance, OptionBoxes boxes);

}  // namespace morvane::test_support
