// SPDX-License-Identifier: MIT
#include "search/run_inputs.hpp"

#include "platform/text_conversions.hpp"

#include <limits>

namespace morvane {
namespace {

constexpr std::int32_t kLatestYear = 2020;

// -2147483648 has no 32-bit absolute value; such a text counts as unreadable.
std::optional<std::int32_t> ReadNumber(std::string_view text) {
  try {
    const std::int32_t value = StrToInt(text);
    // Refusing this one value lets both readers below negate whatever they get without overflow.
    if (value == std::numeric_limits<std::int32_t>::min()) return std::nullopt;
    return value;
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace

CorrectedInput ReadTargetYear(std::string_view text) {
  const std::optional<std::int32_t> read = ReadNumber(text);
  // A set correctedText makes BeginRun rewrite the edit; an empty optional leaves the user's text
  // alone.
  if (!read) return {kLatestYear, IntToStr(kLatestYear)};
  CorrectedInput year{*read, std::nullopt};
  // The cap comes before the sign is dropped: 2500 becomes 2020, while -2500 passes the cap and
  // becomes 2500.
  if (year.value > kLatestYear) year = {kLatestYear, IntToStr(kLatestYear)};
  if (year.value < 0) year = {-year.value, IntToStr(-year.value)};
  return year;
}

CorrectedInput ReadTolerance(std::string_view text) {
  const std::optional<std::int32_t> read = ReadNumber(text);
  if (!read) return {0, IntToStr(0)};
  if (*read < 0) return {-*read, IntToStr(-*read)};
  return {*read, std::nullopt};
}

}  // namespace morvane
