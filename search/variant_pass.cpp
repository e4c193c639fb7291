// SPDX-License-Identifier: MIT
#include "search/variant_pass.hpp"
#include "search/compiled_pass.hpp"
#include "search/reference/text_pass.hpp"

namespace morvane {
namespace {

constexpr char kSignAlphabet[] = "+-*/";

}  // namespace

void SubstituteSigns(char* text, int length, std::uint32_t signCode, std::uint8_t slotCount) {
  int slot = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] != '$') continue;
    const int digit = slotCount - 1 - slot++;
    text[i] = kSignAlphabet[digit >= 0 ? (signCode >> (2 * digit)) & 3 : 0];
  }
}

PassOutcome VariantPass(const RunSettings& run, std::uint32_t signCode,
                        CandidateObserver* observer) {
  if (run.evaluator == Evaluator::Compiled && observer == nullptr) {
    return CompiledPass(run, signCode);
  }
  return TextPass(run, signCode, observer);
}

}  // namespace morvane
