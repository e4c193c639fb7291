// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// A number read from an edit, and the text to write back when it had to be
// corrected.
struct CorrectedInput {
  std::int32_t value = 0;
  std::optional<std::string> correctedText;
};

// The target year: unreadable text gives 2020; a year above 2020 becomes 2020,
// then a negative year its absolute value.
CorrectedInput ReadTargetYear(std::string_view text);

// The tolerance: unreadable text gives 0; a negative value its absolute value.
CorrectedInput ReadTolerance(std::string_view text);

}  // namespace morvane
