#pragma once

#include <cstdint>
#include <optional>

namespace morvane {

// The value of a candidate text in exact rational arithmetic, when it is a
// whole number in the signed 64-bit range. Nothing for any other value, for a
// zero divisor, or for a text that is not made of whole numbers, + - * /,
// brackets and blanks.
std::optional<std::int64_t> ExactWholeValue(const char* text);

}  // namespace morvane
