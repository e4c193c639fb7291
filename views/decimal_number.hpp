// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// A whole number written in decimal: one optional sign, then ASCII digits and
// nothing else (no blanks, no base prefix). Empty when the text is anything
// else or lies outside the 64-bit range.
std::optional<std::int64_t> ReadDecimal(std::string_view text);

// Appends the value in decimal, with a "-" when negative.
void AppendDecimal(std::int64_t value, std::string& out);

}  // namespace morvane
