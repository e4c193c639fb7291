// SPDX-License-Identifier: MIT
#include "search/reference/text_pass.hpp"

#include "search/hit_line_kind.hpp"
#include "search/pass_text.hpp"
#include "search/reference/bracket_sections.hpp"
#include "search/reference/candidate_check.hpp"
#include "search/reference/factorial_sweep.hpp"
#include "search/reference/pass_state.hpp"

#include <algorithm>

namespace morvane {
namespace {

// Takes one sign code through the sections the run asks for, plain and factorial-only before the
// bracket pairs. All of them work on one PassState and add to its outcome. The working text is
// overwritten as they go, while the pristine copy keeps its bracket markers.
void BlankBracketMarkers(char* text, int length) {
  std::replace(text, text + length, '#', ' ');
  std::replace(text, text + length, '%', ' ');
}

}  // namespace

PassOutcome TextPass(const RunSettings& run, std::uint32_t signCode, CandidateObserver* observer) {
  const PassText passText = MakePassText(run, signCode);
  PassState pass(run);
  pass.signCode = signCode;
  pass.observer = observer;
  char* text = pass.working.data();
  const int length = pass.length;
  std::copy_n(passText.text.begin(), length, pass.working.begin());
  std::copy_n(passText.text.begin(), length, pass.pristine.begin());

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
  // Each pair section starts by copying the pristine text back, so the markers blanked above are
  // there again.
  if (run.options.onePair) PairSection<1>(pass);
  if (run.options.twoPairs) PairSection<2>(pass);
  if (run.options.threePairs) PairSection<3>(pass);
  // The outcome is a member, not a local, so without the move it would be copied.
  return std::move(pass.outcome);
}

}  // namespace morvane
