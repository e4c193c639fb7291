// SPDX-License-Identifier: MIT
#include "search/search_window.hpp"

#include <algorithm>
#include <array>

namespace morvane {
namespace {

// Turns the hits of a pass into the window's running hit counters, which the caller keeps in one
// HitCounts for the whole run. Hits arrive as lines, as counts or as decided hits; the last two
// are tallied by kind of line first, then all but the default line-by-line path meet in one tally
// indexed by a mask of kind bits. The counter table ties each bit to its counter and its running
// field, and its order is the order in which the window is told.
struct CounterOfKind {
  HitKind kind;
  Counter counter;
  std::int64_t HitCounts::*count;
};

// In the row's order: the pair counters, then the factorial counter.
constexpr std::array<CounterOfKind, 4> kCounters = {{
    {kOnePairHit, Counter::OnePairHits, &HitCounts::onePair},
    {kTwoPairHit, Counter::TwoPairHits, &HitCounts::twoPairs},
    {kThreePairHit, Counter::ThreePairHits, &HitCounts::threePairs},
    {kFactorialHit, Counter::FactorialHits, &HitCounts::factorials},
}};

}  // namespace

// A line whose kinds match no entry of the table is still appended but moves no counter.
void SearchWindow::AppendHits(const HitLines& hits, HitCounts& counts) {
  for (std::size_t i = 0; i < hits.size(); ++i) {
    AppendLine(std::string(hits.Line(i)));
    // The counters first, then their labels in the same order.
    const std::uint8_t kinds = hits.Kinds(i);
    for (const CounterOfKind& c : kCounters) {
      if (kinds & c.kind) ++(counts.*c.count);
    }
    for (const CounterOfKind& c : kCounters) {
      if (kinds & c.kind) SetCounter(c.counter, counts.*c.count);
    }
  }
}

namespace {

// Raises `counts` by the lines of each combination of kinds, then sets each
// counter they raised once, in the row's order.
void SetRaisedCounters(SearchWindow& window, const std::array<std::int64_t, 16>& linesOfKinds,
                       HitCounts& counts) {
  std::array<std::int64_t, kCounters.size()> raised{};
  // The index is itself the mask, so a tally counts towards every counter whose bit it holds: 3
  // lines under kTwoPairHit | kFactorialHit raise both counters by 3.
  for (std::size_t kinds = 0; kinds < linesOfKinds.size(); ++kinds) {
    for (std::size_t c = 0; c < kCounters.size(); ++c) {
      if (kinds & kCounters[c].kind) raised[c] += linesOfKinds[kinds];
    }
  }
  for (std::size_t c = 0; c < kCounters.size(); ++c) {
    // A counter that gained nothing is not sent to the window again.
    if (raised[c] == 0) continue;
    counts.*kCounters[c].count += raised[c];
    window.SetCounter(kCounters[c].counter, counts.*kCounters[c].count);
  }
}

// The same for hits counted by their kind of line (CountedKindOf).
void SetRaisedCountersOfKinds(SearchWindow& window,
                              const std::array<std::int64_t, kCountedKinds>& hitsOfKind,
                              HitCounts& counts) {
  constexpr std::uint8_t kPairCounters[] = {kNoHitCounter, kOnePairHit, kTwoPairHit, kThreePairHit};
  std::array<std::int64_t, 16> linesOfKinds{};
  for (int kind = 0; kind < kCountedKinds; ++kind) {
    // The half of the kind picks the pair counter and its odd bit adds the factorial one: kind 5
    // gives 5 / 2 = 2, kTwoPairHit, plus kFactorialHit.
    const int kinds = kPairCounters[kind / 2] | (kind % 2 != 0 ? kFactorialHit : 0);
    linesOfKinds[static_cast<std::size_t>(kinds)] += hitsOfKind[static_cast<std::size_t>(kind)];
  }
  SetRaisedCounters(window, linesOfKinds, counts);
}

}  // namespace

void SearchWindow::AppendDecided(const PassOutcome& pass, HitCounts& counts) {
  SetRaisedCounters(*this, pass.decided, counts);
}

void SearchWindow::AppendCounts(const PassCounts& counted, HitCounts& counts) {
  SetRaisedCounters(*this, counted, counts);
}

void SetRaisedCounters(SearchWindow& window, const HitLines& hits, HitCounts& counts) {
  const std::array<std::uint32_t, 16>& ofKinds = hits.LinesOfKinds();
  std::array<std::int64_t, 16> linesOfKinds{};
  std::copy(ofKinds.begin(), ofKinds.end(), linesOfKinds.begin());
  // The array argument selects the file-local overload, so this does not call itself.
  SetRaisedCounters(window, linesOfKinds, counts);
}

void SetRaisedCounters(SearchWindow& window, const PassCounts& counted, HitCounts& counts) {
  SetRaisedCountersOfKinds(window, counted.hits(), counts);
}

void SetRaisedCounters(SearchWindow& window, const std::vector<DecidedHit>& hits,
                       HitCounts& counts) {
  std::array<std::int64_t, kCountedKinds> ofKind{};
  // The kind indexes the array unchecked, so it must stay below kCountedKinds.
  for (const DecidedHit& hit : hits) ++ofKind[hit.kind];
  SetRaisedCountersOfKinds(window, ofKind, counts);
}

}  // namespace morvane
