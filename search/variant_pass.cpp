// SPDX-License-Identifier: MIT
#include "search/variant_pass.hpp"
#include "search/bracket_sections.hpp"
#include "search/candidate_check.hpp"
#include "search/compiled_pass.hpp"
#include "search/factorial_sweep.hpp"
#include "search/pass_state.hpp"

#include <algorithm>

namespace morvane {
namespace {

constexpr char kSignAlphabet[] = "+-*/";

void BlankBracketMarkers(char* text, int length) {
  std::replace(text, text + length, '#', ' ');
  std::replace(text, text + length, '%', ' ');
}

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
  PassState pass(run);
  pass.observer = observer;
  char* text = pass.working.data();
  const int length = pass.length;
  std::copy_n(run.templateText.begin(), length, pass.working.begin());
  SubstituteSigns(text, length, signCode, run.signSlotCount);
  if (!run.options.factorials) std::replace(text, text + length, 'f', ' ');
  std::copy_n(pass.working.begin(), length, pass.pristine.begin());

  if (run.plainPass) {
    pass.outcome.placements = 1;
    BlankBracketMarkers(text, length);
    CheckCandidate(pass, kPlainLine);
  }
  if (run.factorialOnlyPass) {
    pass.outcome.placements = 1;
    BlankBracketMarkers(text, length);
    SweepFactorials(pass, kFactorialOnlyLine);
  }
  if (run.options.onePair) OnePairSection(pass);
  if (run.options.twoPairs) TwoPairSection(pass);
  if (run.options.threePairs) ThreePairSection(pass);
  return std::move(pass.outcome);
}

}  // namespace morvane
