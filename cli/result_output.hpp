// SPDX-License-Identifier: MIT
#pragma once

#include "cli/command_line.hpp"
#include "search/decided_hit.hpp"
#include "search/parallel/ordered_workers.hpp"
#include "search/pass_counts.hpp"
#include "search/pass_outcome.hpp"
#include "search/run_settings.hpp"
#include "views/hit_views.hpp"
#include "views/value_tally.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// What standard output shows of the result list: its lines as they are, or
// a view of the same hits (calculator expressions, JSON Lines, a tally). The
// views leave out the header and the closing line; --essential-brackets
// leaves out the hits with a pair that changes nothing.
//
// What the run hands on arrives on the run's in-order stage and must not
// hold it up: the lines as they are go out as they come, a tally only adds
// the counts, and the views that write every hit their own way write a
// pass's decided hits on the thread that found them (ViewOnPassThread), so
// that the stage only writes their text. Hits that come unviewed (on few
// threads, or from the split engine's ranges, which write their hits in
// order) are gathered into larger blocks, which threads of their own view,
// in the run's order.
class ResultOutput {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Writes to out, which it leaves unbuffered: it gathers small pieces
  // itself and hands larger ones on without a copy. beforeWrite, when
  // given, is called before each write; clock tells the time.
  ResultOutput(
      const CommandLine& commandLine, std::FILE* out, std::function<void()> beforeWrite = {},
      Clock clock = [] { return std::chrono::steady_clock::now(); });

  // Whether the view writes the hits from the run's decided hits
  // (TakeDecided), not from their lines.
  bool TakesDecided() const {
    return !choice_.tally && (choice_.format != OutputFormat::Lines || choice_.essentialBrackets);
  }

  // One line of the result list that is no hit line, in the run's order.
  void Take(std::string_view line);
  // A pass's hit lines, each ended by '\n', for the lines as they are.
  // Throws std::logic_error for any other view.
  void TakeHits(std::string_view lines);
  // Writes the view of a pass's decided hits into it, and counts those its
  // filter leaves out, when the run has threads enough; safe on many
  // threads at once.
  void ViewOnPassThread(PassOutcome& pass) const;
  // A pass's decided hits, viewed or not, for a view that TakesDecided.
  // Throws std::logic_error for any other.
  void TakeDecided(const PassOutcome& pass);
  // A pass's hits counted by value and kind, for the tally, and those left
  // out by --essential-brackets.
  void TakeCounts(const PassCounts& counts);
  // After a pass: flushes the stream when flushNow or when kFlushInterval
  // has passed since it last did, so that a reader of a pipe sees lines in
  // time without a write call for every pass.
  void EndOfPass(bool flushNow = false);
  static constexpr auto kFlushInterval = std::chrono::milliseconds(40);
  // Writes what the stream still buffers.
  void Flush();
  // The error number of the first write or flush that failed (EPIPE when the
  // reader has gone), 0 while none has.
  int WriteError() const { return writeError_; }

  // For standard error ahead of the counters: the interruption line, when
  // standard output does not show it.
  std::string Notes() const;
  // For standard error after the counters: how many hits were left out.
  std::string CounterLines() const;

 private:
  using Block = std::vector<DecidedHit>;
  using Workers = OrderedWorkers<Block, ViewedLines>;

  // Whether standard output shows the result list's own lines.
  bool ShowsLines() const { return choice_.format == OutputFormat::Lines && !choice_.tally; }
  void HandOn();
  void DrainWriters();
  void TakeViewed(ViewedLines& viewed, Block& block);
  void Write(std::string_view text);
  void WritePending();
  void Put(std::string_view text);
  void NoteWriteError();

  std::FILE* const out_;
  const std::function<void()> beforeWrite_;
  const Clock clock_;
  const ViewChoice choice_;
  const RunSettings run_;  // the run's row and boxes, for the views
  std::optional<ValueTally> tally_;
  bool viewsOnPassThreads_ = false;
  std::unique_ptr<Workers> workers_;  // for hits that come unviewed
  Block block_;                       // hits gathered for them
  std::vector<Block> spareBlocks_;    // written already, to gather in again
  std::size_t blocksInFlight_ = 0;
  std::chrono::steady_clock::time_point handedOn_;
  std::chrono::steady_clock::time_point flushed_;
  std::array<std::int64_t, 4> leftOut_{};  // by the number of pairs
  bool interrupted_ = false;
  std::string pending_;     // small pieces gathered for one write call
  bool unflushed_ = false;  // written since the last flush
  int writeError_ = 0;
};

}  // namespace morvane
