// SPDX-License-Identifier: MIT
#pragma once

#include "search/decided_hit.hpp"
#include "search/hit_lines.hpp"
#include "search/pass_counts.hpp"
#include "search/pass_outcome.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The four option boxes, taken once when a run begins.
struct OptionBoxes {
  bool onePair = false;
  bool twoPairs = false;
  bool threePairs = false;
  bool factorials = false;

  bool anyBrackets() const { return onePair || twoPairs || threePairs; }
};

// A year and a tolerance taken as they are: no correction, and hits may be
// any whole number of the 64-bit range (the terminal search checks its
// inputs itself).
struct ExactTarget {
  std::int64_t year = 0;
  std::int64_t tolerance = 0;  // not negative
};

// What the window holds when a run begins.
struct RunRequest {
  int rowItem = -1;           // the chosen item of the row list
  std::string rowLabel;       // its label, for the header line
  std::string yearText;       // the year's edit
  std::string toleranceText;  // the tolerance's edit
  OptionBoxes options;
  // When set, the two texts are not read and nothing is written back.
  std::optional<ExactTarget> exactTarget;
  // The window wants the hits counted by value and kind, not their lines:
  // every engine hands it counts (AppendCounts) in place of lines. With
  // essentialBracketsOnly, hits with a pair that changes nothing are counted
  // apart.
  bool countsOnly = false;
  bool essentialBracketsOnly = false;
  // The window writes each hit its own way: unless countsOnly, the run hands
  // it the hits as decided (AppendDecided) in place of lines.
  bool decidedHits = false;
};

// The counters that the run writes as decimal text.
enum class Counter {
  SignCombinations,
  FactorialCombinations,
  Candidates,
  Placements,
  OnePairHits,
  TwoPairHits,
  ThreePairHits,
  FactorialHits,
};
// How many counters there are: the last one, plus one.
inline constexpr std::size_t kCounterCount = static_cast<std::size_t>(Counter::FactorialHits) + 1;

// Where the hit counters stand.
struct HitCounts {
  std::int64_t onePair = 0;
  std::int64_t twoPairs = 0;
  std::int64_t threePairs = 0;
  std::int64_t factorials = 0;
};

// Everything the search does to the window, in the order the run does it.
// The run calls these from one thread at a time, but not always the same
// thread. Texts are UTF-8.
class SearchWindow {
 public:
  virtual ~SearchWindow() = default;

  // Reads the row, the two edits and the option boxes.
  virtual RunRequest BeginRun() = 0;
  // Writes a corrected year or tolerance back into its edit.
  virtual void SetYearText(const std::string& text) = 0;
  virtual void SetToleranceText(const std::string& text) = 0;
  virtual void SetCounter(Counter counter, std::int64_t value) = 0;
  // Appends one line to the result list.
  virtual void AppendLine(const std::string& line) = 0;
  // Appends one pass's hit lines and raises the hit counters by them, from
  // `counts` on. By default line by line, each followed by the counters it
  // raises; a window that shows a pass at once may take the lines as one
  // block and then SetRaisedCounters.
  virtual void AppendHits(const HitLines& hits, HitCounts& counts);
  // For a run that wants counts: one pass's hits, counted; raises the hit
  // counters as their lines would have, from `running` on. By default only
  // the counters.
  virtual void AppendCounts(const PassCounts& counts, HitCounts& running);
  // For a run that wants decided hits: on the thread that found them, while
  // other passes are found and applied, may write the pass's decided hits
  // its own way (PassOutcome::viewed). Called from many threads at once. By
  // default nothing.
  virtual void ViewOnPassThread(PassOutcome& /*pass*/) const {}
  // For a run that wants decided hits: one pass's hits (pass.decided), in
  // the result list's order, and what ViewOnPassThread made of them; raises
  // the hit counters as their lines would have, from `running` on. By
  // default only the counters.
  virtual void AppendDecided(const PassOutcome& pass, HitCounts& running);
  // Whether the run is still wanted (the run flag).
  virtual bool IsRunning() = 0;
  // After a pass: the 10000-line rule, then the progress bar. Returns whether
  // the window took the hand-off; one that a stop came before is not taken,
  // and the run then applies no further pass.
  virtual bool ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) = 0;
  // After the closing line: the window goes idle and the run flag is cleared.
  virtual void EndRun() = 0;
};

// Raises `counts` by all the lines, then sets each counter they raised once,
// in the row's order.
void SetRaisedCounters(SearchWindow& window, const HitLines& hits, HitCounts& counts);
// The same for counted hits, and for decided ones.
void SetRaisedCounters(SearchWindow& window, const PassCounts& counted, HitCounts& counts);
void SetRaisedCounters(SearchWindow& window, const std::vector<DecidedHit>& hits,
                       HitCounts& counts);

}  // namespace morvane
