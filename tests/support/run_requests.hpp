// SPDX-License-Identifier: MIT
#pragma once

#include "search/search_window.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::test_support {

// What the window holds when a user starts a run: the row of item rowItem
// with its label, the two edits' texts and the option boxes.
RunRequest MakeRequest(int rowItem, std::string year, std::string tolerance, OptionBoxes boxes);

// The sign code whose signs, from the left, are `signs` ("+-*/" only).
std::uint32_t SignCodeOf(std::string_view signs);

}  // namespace morvane::test_support
