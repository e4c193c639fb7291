// SPDX-License-Identifier: MIT
#pragma once

#include "exception.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// Decimal text of a whole number: a leading "-" when negative, no separators.
std::string IntToStr(std::int64_t value);

// Reads a signed 32-bit number written in decimal: optional leading spaces,
// one optional sign, then digits only. Anything else (an empty text, trailing
// spaces, hexadecimal forms, a value outside the range) throws EConvertError.
std::int32_t StrToInt(std::string_view text);

}  // namespace morvane
