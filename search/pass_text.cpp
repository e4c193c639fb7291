// SPDX-License-Identifier: MIT
#include "search/pass_text.hpp"

#include <algorithm>
#include <stdexcept>

namespace morvane {
namespace {

constexpr char kSignAlphabet[] = "+-*/";

}  // namespace

void SubstituteSigns(char* text, int length, std::uint32_t signCode, std::uint8_t slotCount) {
  int slot = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] != '$') continue;
    const int digit = slotCount - 1 - slot++;
    // With three slots, code 27 is 123 in base 4 and gives '-', '*', '/' from the left. A '$'
    // beyond slotCount has no digit and becomes '+'.
    text[i] = kSignAlphabet[digit >= 0 ? (signCode >> (2 * digit)) & 3 : 0];
  }
}

PassText MakePassText(const RunSettings& run, std::uint32_t signCode) {
  if (run.templateLength > kTextBufferSize) throw std::length_error("template too long");
  PassText pass;
  pass.length = run.templateLength;
  char* text = pass.text.data();
  std::copy_n(run.templateText.begin(), pass.length, text);
  SubstituteSigns(text, pass.length, signCode, run.signSlotCount);
  // Blanked rather than removed, so the length and the positions of all other characters stay the
  // same.
  if (!run.options.factorials) std::replace(text, text + pass.length, 'f', ' ');
  return pass;
}

}  // namespace morvane
