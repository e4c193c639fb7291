// SPDX-License-Identifier: MIT
// The factorial expansion and the candidate check on texts of the search's
// own kind: 10 down to 1 in order, any signs, factorial marks on 10..3, up to
// three pairs of brackets that never nest, and any range. The expansion stays
// inside its 100-byte buffer and writes exactly the text with every marked
// number replaced by its factorial; the check's verdict, line and counters
// match an exact evaluation of the same arrangement, worked out here from the
// arrangement itself in 128-bit fractions (inputs that leave that range are
// skipped).

#include "arrangement.hpp"
#include "search/expression_templates.hpp"
#include "search/factorials.hpp"
#include "search/pass_text.hpp"
#include "search/reference/candidate_check.hpp"
#include "search/reference/factorial_sweep.hpp"
#include "search/reference/pass_state.hpp"
#include "search/run_settings.hpp"
#include "search/text_buffer.hpp"
#include "tests/support/factorial_expansion.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace morvane;
using test_support::ExpandFactorials;

// --- the same text built by the search's own steps -----------------------

// Also gives the factorial slots as the sweep finds them, before any mask.
std::string SearchBuiltText(const Arrangement& a, TextBuffer& text, std::uint16_t& length,
                            FactorialSlots& slots) {
  LoadTemplate(kRowTenItem, text, length);
  const RunSettings run = MakeRunSettings(kRowTenItem, 0, 0, OptionBoxes{});
  SubstituteSigns(text.data(), length, a.signCode, run.signSlotCount);
  slots = FindFactorialSlots(text.data(), length);
  if (a.factorials) {
    ApplyFactorialMask(text.data(), slots, a.mask, run.factorialSlotCount);
  } else {
    std::replace(text.begin(), text.begin() + length, 'f', ' ');
  }
  int numbersSeen = 0;
  for (int i = 0; i < length; ++i) {
    const char c = text[static_cast<std::size_t>(i)];
    if (c >= '0' && c <= '9' && (i == 0 || text[i - 1] < '0' || text[i - 1] > '9')) ++numbersSeen;
    if (c == '#' || c == '%') {
      const int index = c == '#' ? numbersSeen : numbersSeen - 1;
      const bool bracket = std::any_of(a.pairs.begin(), a.pairs.end(), [&](const Pair& p) {
        return c == '#' ? p.open == index : p.close == index;
      });
      text[static_cast<std::size_t>(i)] = bracket ? (c == '#' ? '(' : ')') : ' ';
    }
  }
  return std::string(text.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const Arrangement a = Decode(input);

  const std::string marked = MarkedText(a);
  TextBuffer built{};
  std::uint16_t length = 0;
  FactorialSlots slots;
  if (SearchBuiltText(a, built, length, slots) != marked)
    Fail("search builds \"" + std::string(built.data()) + "\", expected \"" + marked + "\"");

  // The text in a heap block of exactly its length, the expansion in a heap
  // buffer of exactly 100 bytes: a step outside either is a sanitizer report.
  const auto text = std::make_unique<char[]>(length);
  std::memcpy(text.get(), built.data(), length);
  const std::string expected = ExpandedText(marked);
  std::uint8_t expandedLength = 0;
  const auto expanded = std::make_unique<TextBuffer>();
  const auto fromSlots = std::make_unique<TextBuffer>();
  try {
    expandedLength = ExpandFactorials(text.get(), static_cast<std::uint8_t>(length), *expanded);
    if (ExpandMarkedSlots(text.get(), static_cast<std::uint8_t>(length), slots, *fromSlots) !=
            expandedLength ||
        std::memcmp(fromSlots->data(), expanded->data(), expandedLength) != 0)
      Fail("expansion from the slots differs for \"" + marked + "\"");
  } catch (const std::exception& e) {
    Fail("expansion of \"" + marked + "\" failed: " + e.what());
  }
  if (expandedLength != expected.size() + 1 || expanded->data() != expected)
    Fail("\"" + marked + "\" expands to \"" + std::string(expanded->data(), expandedLength) +
         "\", expected \"" + expected + "\"");

  std::optional<Fraction> value;
  try {
    value = ExactValue(a);
  } catch (const Overflow&) {
    return -1;  // beyond the reference arithmetic; keep it out of the corpus
  }

  // The range: a year as the edits allow, one around the value, or any.
  const bool whole = value && value->den == 1 && value->num >= INT32_MIN && value->num <= INT32_MAX;
  std::int32_t target = 0;
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
      target = input.ConsumeIntegralInRange<std::int32_t>(0, 2020);
      break;
    case 1:
      if (whole) {
        const std::int64_t near = static_cast<std::int64_t>(value->num) +
                                  input.ConsumeIntegralInRange<std::int64_t>(-3, 3);
        target = static_cast<std::int32_t>(std::clamp<std::int64_t>(near, INT32_MIN, INT32_MAX));
        break;
      }
      [[fallthrough]];
    default:
      target = input.ConsumeIntegral<std::int32_t>();
  }
  const std::int32_t tolerance = input.ConsumeBool()
                                     ? input.ConsumeIntegralInRange<std::int32_t>(0, 4)
                                     : input.ConsumeIntegralInRange<std::int32_t>(0, INT32_MAX);

  const HitLineKind& kind = LineKindFor(a);
  const RunSettings run = MakeRunSettings(kRowTenItem, target, tolerance, BoxesFor(a));
  const ValueRange range = kind.upperRange ? run.UpperRange() : run.LowerRange();
  const bool hit = whole && range.Contains(static_cast<std::int64_t>(value->num));

  PassState pass(run);
  std::copy_n(expanded->begin(), expandedLength, pass.working.begin());
  std::copy_n(built.begin(), length, pass.marked.begin());
  CheckCandidate(pass, kind);

  if (pass.outcome.candidates != 1) Fail("a check counts other than one candidate");
  if (pass.outcome.hits.size() != (hit ? 1u : 0u)) {
    Fail("\"" + expected + "\" = " +
         (value ? WideText(value->num) + "/" + WideText(value->den) : std::string("no value")) +
         " in [" + std::to_string(range.low) + ", " + std::to_string(range.high) +
         "]: " + (hit ? "hit missed" : "false hit"));
  }
  if (hit) {
    std::string line = kind.tag;
    if (kind.showsMarkedText) line += marked + " = ";
    line += expected + " = " + WideText(value->num);
    if (pass.outcome.hits[0].text != line)
      Fail("line \"" + pass.outcome.hits[0].text + "\", expected \"" + line + "\"");
    if (pass.outcome.hits[0].kinds != kind.hitKinds) Fail("hit raises the wrong counters");
  }
  return 0;
}
