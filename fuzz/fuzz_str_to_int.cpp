// SPDX-License-Identifier: MIT
// StrToInt on any bytes: it gives exactly the number that the decimal text
// means, or throws EConvertError, and nothing else.

#include "platform/text_conversions.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using morvane::EConvertError;
using morvane::StrToInt;

// The rule read independently: spaces, at most one sign, one or more digits,
// and a value inside the signed 32-bit range. Compares digit strings instead
// of accumulating, so it shares no arithmetic with the conversion.
std::optional<std::int64_t> DecimalValue(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  const std::string_view digits = text.substr(i);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const std::string_view significant = digits.find_first_not_of('0') == std::string_view::npos
                                           ? std::string_view("0")
                                           : digits.substr(digits.find_first_not_of('0'));
  const std::string_view limit = negative ? "2147483648" : "2147483647";
  if (significant.size() > limit.size() ||
      (significant.size() == limit.size() && significant > limit))
    return std::nullopt;
  std::int64_t value = 0;
  for (char c : significant) value = value * 10 + (c - '0');
  return negative ? -value : value;
}

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s for \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int64_t> expected = DecimalValue(text);
  std::optional<std::int64_t> read;
  try {
    read = StrToInt(text);
  } catch (const EConvertError&) {
  } catch (...) {
    Fail("an error other than EConvertError", text);
  }
  if (expected != read) {
    if (!expected) Fail("a number read from text that is no 32-bit decimal", text);
    if (!read) Fail("EConvertError for a 32-bit decimal", text);
    Fail("a number other than the text's", text);
  }
  return 0;
}
