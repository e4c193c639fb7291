// SPDX-License-Identifier: MIT
#include "cli/result_output.hpp"

#include "search/run_settings.hpp"
#include "search/search_run.hpp"
#include "views/decimal_number.hpp"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace morvane {
namespace {

// A write call for every few dozen lines (stdio's 4 KiB buffer) cost the
// run's in-order stage more than the lines; a copy of every pass's lines
// into a larger buffer cost it more still. Pieces from this size on go out
// as they are, smaller ones are gathered to a pipe's capacity.
constexpr std::size_t kWrittenAsTheyAre = std::size_t{8} << 10;
constexpr std::size_t kGathered = std::size_t{64} << 10;

// Each block handed on wakes a thread, which may push the run's thread off
// its core: blocks of a megabyte of lines (some ten thousand hits) made a run
// of 9.4 million hits a fifth slower than larger ones, blocks of 64 KiB twice
// as slow. Few in flight, to bound memory.
constexpr std::size_t kBlockHits = std::size_t{1} << 14;
constexpr std::size_t kBlocksInFlightPerThread = 2;
// Hits gathered wait no longer than this for their block to fill.
constexpr auto kLongestWait = std::chrono::milliseconds(100);
// A writer thread beside one or two run threads has a core of its own; on
// more, a few writers fall behind the runs' threads. Written on the pass
// threads, row 8 every box 2020 ± 2020 as JSON took 1.54x and 1.07x the
// wall time of the writers on one and two threads, 0.69x on four and 0.63x
// on fifteen.
constexpr unsigned kFewestThreadsViewingOnPasses = 3;

// The run as it is formed for an exact target.
RunSettings RunOf(const CommandLine& commandLine) {
  RunSettings run = MakeRunSettings(commandLine.rowItem, commandLine.target.year,
                                    commandLine.target.tolerance, commandLine.options);
  run.wholeRange = kFullWholeRange;
  return run;
}

// A thread for every four of the run's: writing is far cheaper than searching.
unsigned WritingThreads(const CommandLine& commandLine) {
  return std::clamp(commandLine.RunThreads() / 4, 1u, 4u);
}

}  // namespace

ResultOutput::ResultOutput(const CommandLine& commandLine, std::FILE* out,
                           std::function<void()> beforeWrite, Clock clock)
    : out_(out),
      beforeWrite_(std::move(beforeWrite)),
      clock_(std::move(clock)),
      choice_{commandLine.format, commandLine.essentialBrackets, commandLine.tally},
      run_(RunOf(commandLine)),
      viewsOnPassThreads_(commandLine.RunThreads() >= kFewestThreadsViewingOnPasses),
      handedOn_(clock_()),
      // The first lines go out at once.
      flushed_(handedOn_ - kFlushInterval) {
  std::setvbuf(out_, nullptr, _IONBF, 0);
  pending_.reserve(kGathered);
  if (choice_.tally)
    tally_.emplace(run_.plainPass ? run_.UpperRange() : run_.LowerRange(), kTallyMemory,
                   commandLine.RunThreads());
  if (TakesDecided()) {
    const unsigned threads = WritingThreads(commandLine);
    workers_ = std::make_unique<Workers>(threads, threads * kBlocksInFlightPerThread,
                                         [this](Block& block) {
                                           ViewedLines viewed;
                                           ViewDecided(block, choice_, run_, viewed);
                                           return viewed;
                                         });
  }
}

void ResultOutput::Take(std::string_view line) {
  const bool last = line == kClosingLine || line == kInterruptionLine;
  interrupted_ = interrupted_ || line == kInterruptionLine;
  if (last) DrainWriters();  // the hits before it first
  if (ShowsLines()) {
    Write(line);
    Write("\n");
  }
  if (tally_ && last) tally_->Write([this](std::string_view piece) { Write(piece); });
}

void ResultOutput::TakeHits(std::string_view lines) {
  if (!ShowsLines() || TakesDecided())
    throw std::logic_error("hit lines for a view that writes its own");
  Write(lines);
}

void ResultOutput::ViewOnPassThread(PassOutcome& pass) const {
  if (!viewsOnPassThreads_) return;
  ViewedLines viewed;
  viewed.text = std::move(pass.viewText);  // its storage serves again
  viewed.text.clear();
  ViewDecided(pass.decided, choice_, run_, viewed);
  pass.viewText = std::move(viewed.text);
  pass.leftOut = viewed.leftOut;
  pass.viewed = true;
}

void ResultOutput::TakeDecided(const PassOutcome& pass) {
  if (!workers_) throw std::logic_error("decided hits for a view that takes none");
  if (!pass.viewed) {
    block_.insert(block_.end(), pass.decided.begin(), pass.decided.end());
    if (block_.size() >= kBlockHits) HandOn();
    return;
  }
  DrainWriters();  // hits handed to the writers go first
  Write(pass.viewText);
  for (std::size_t pairs = 0; pairs < leftOut_.size(); ++pairs)
    leftOut_[pairs] += pass.leftOut[pairs];
}

void ResultOutput::TakeCounts(const PassCounts& counts) {
  for (const PassCounts::Entry& entry : counts.entries())
    tally_->Add({entry.kind / 2, entry.kind % 2 != 0}, entry.value, entry.count);
  for (std::size_t pairs = 0; pairs < leftOut_.size(); ++pairs)
    leftOut_[pairs] += counts.leftOut()[pairs];
}

void ResultOutput::EndOfPass(bool flushNow) {
  if (blocksInFlight_ > 0 || !block_.empty()) {
    if (!block_.empty() && clock_() - handedOn_ >= kLongestWait) {
      HandOn();
    } else {
      workers_->TakeReady([this](ViewedLines& viewed, Block& block) { TakeViewed(viewed, block); });
    }
  }
  if (unflushed_ && (flushNow || clock_() - flushed_ >= kFlushInterval)) Flush();
}

void ResultOutput::Flush() {
  WritePending();
  if (std::fflush(out_) != 0) NoteWriteError();
  unflushed_ = false;
  flushed_ = clock_();
}

void ResultOutput::HandOn() {
  handedOn_ = clock_();
  Block block = std::move(block_);
  // Blocks serve again once written: a run gathers gigabytes in them.
  block_.clear();
  if (!spareBlocks_.empty()) {
    block_.swap(spareBlocks_.back());
    spareBlocks_.pop_back();
  }
  ++blocksInFlight_;
  workers_->Give(std::move(block),
                 [this](ViewedLines& viewed, Block& written) { TakeViewed(viewed, written); });
}

void ResultOutput::DrainWriters() {
  if (!workers_) return;
  if (!block_.empty()) HandOn();
  if (blocksInFlight_ > 0)
    workers_->Drain([this](ViewedLines& viewed, Block& block) { TakeViewed(viewed, block); });
}

void ResultOutput::TakeViewed(ViewedLines& viewed, Block& block) {
  --blocksInFlight_;
  block.clear();
  spareBlocks_.push_back(std::move(block));
  Write(viewed.text);
  for (std::size_t pairs = 0; pairs < leftOut_.size(); ++pairs)
    leftOut_[pairs] += viewed.leftOut[pairs];
}

std::string ResultOutput::Notes() const {
  return interrupted_ && !ShowsLines() ? std::string(kInterruptionLine) + "\n" : std::string();
}

std::string ResultOutput::CounterLines() const {
  if (!choice_.essentialBrackets) return {};
  std::string lines = "hits left out: one pair ";
  AppendDecimal(leftOut_[1], lines);
  lines += ", two pairs ";
  AppendDecimal(leftOut_[2], lines);
  lines += ", three pairs ";
  AppendDecimal(leftOut_[3], lines);
  lines += '\n';
  return lines;
}

void ResultOutput::Write(std::string_view text) {
  if (text.empty()) return;
  if (beforeWrite_) beforeWrite_();
  unflushed_ = true;
  if (text.size() >= kWrittenAsTheyAre) {
    WritePending();
    Put(text);
    return;
  }
  if (pending_.size() + text.size() > kGathered) WritePending();
  pending_.append(text);
}

void ResultOutput::WritePending() {
  Put(pending_);
  pending_.clear();
}

void ResultOutput::Put(std::string_view text) {
  if (text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) NoteWriteError();
}

void ResultOutput::NoteWriteError() {
  // Read at once, on the thread whose write failed: errno belongs to a
  // thread, and the next call on it may change it.
  if (writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
}

}  // namespace morvane
