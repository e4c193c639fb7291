// SPDX-License-Identifier: MIT
#include "views/decided_arrangement.hpp"

#include "search/pass_row.hpp"
#include "search/pass_text.hpp"

#include <stdexcept>

namespace morvane {

// Turns a run's decided hits into arrangements inside one reused object. The constructor reads the
// row once, from the text of sign code 0, and its numbers then stay; Make overwrites what depends
// on the hit and works out the signs again only when the sign code changes.
ArrangementMaker::ArrangementMaker(const RunSettings& run)
    : signSlots_(run.signSlotCount),
      markable_(run.options.factorials ? run.factorialSlotCount : 0) {
  const PassRow row = ReadPassRow(MakePassText(run, 0));
  if (row.count > kMostNumbers || signSlots_ != row.count - 1)
    throw std::length_error("a row unlike those of the row list");
  made_.count = row.count;
  for (int i = 0; i < row.count; ++i)
    made_.numbers[i].value = static_cast<std::uint8_t>(row.numbers[i]);
  signCode_ = 1;  // the signs of sign code 0 next
  Make(DecidedHit{});
}

const Arrangement& ArrangementMaker::Make(const DecidedHit& hit) {
  made_.kind = {hit.pairs(), hit.factorialBox()};
  made_.value = hit.value;
  if (hit.signCode != signCode_) {
    // With nine slots, sign code 6 ends in the base-4 digits 1 and 2: gap 7 gets '-' and gap 8
    // '*'.
    constexpr char kSigns[] = {'+', '-', '*', '/'};
    // Gap g takes base-4 digit (slots - 1 - g) of the sign code.
    for (int gap = 0; gap < signSlots_; ++gap)
      made_.signs[gap] = kSigns[(hit.signCode >> (2 * (signSlots_ - 1 - gap))) & 3];
    signCode_ = hit.signCode;
  }
  for (int n = 0; n < made_.count; ++n) {
    ArrangedNumber& number = made_.numbers[n];
    // The lowest mask bit belongs to the last markable number: with markable_ at 8, mask 1 marks n
    // = 7.
    number.marked = n < markable_ && ((hit.mask >> (markable_ - 1 - n)) & 1) != 0;
    // The brackets of the hit before are still here and must go before this hit's pairs are set.
    number.opens = false;
    number.closes = false;
  }
  for (int pair = 0; pair < hit.pairs(); ++pair) {
    made_.numbers[hit.first[pair]].opens = true;
    made_.numbers[hit.last[pair]].closes = true;
  }
  return made_;
}

}  // namespace morvane
