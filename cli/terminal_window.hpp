// SPDX-License-Identifier: MIT
#pragma once

#include "cli/command_line.hpp"
#include "cli/progress_line.hpp"
#include "cli/result_output.hpp"
#include "search/search_window.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace morvane {

// The search's window for a terminal: result lines to standard output, every
// one of them or the view the command line asks for; the progress bar and the
// counters to standard error.
class TerminalWindow : public SearchWindow {
 public:
  // stopRequested is set from outside (the Ctrl-C handler); the run stops
  // after the pass it is on. showProgress draws the bar on standard error.
  TerminalWindow(const CommandLine& commandLine, const std::atomic<bool>& stopRequested,
                 bool showProgress);

  RunRequest BeginRun() override;
  void SetYearText(const std::string& text) override;
  void SetToleranceText(const std::string& text) override;
  void SetCounter(Counter counter, std::int64_t value) override;
  void AppendLine(const std::string& line) override;
  void AppendHits(const HitLines& hits, HitCounts& counts) override;
  void AppendCounts(const PassCounts& counted, HitCounts& counts) override;
  void ViewOnPassThread(PassOutcome& pass) const override;
  void AppendDecided(const PassOutcome& pass, HitCounts& counts) override;
  bool IsRunning() override;
  // Always taken: a stop asks the run to end after the pass it is on.
  bool ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) override;
  void EndRun() override;

  // Whether the run went through every sign code.
  bool Completed() const { return completed_; }
  // Takes the progress bar off the screen and writes what is still buffered.
  void Finish();
  // The five counter lines, on standard error, with what the view adds; the
  // hits line counts the signs-only hits too.
  void WriteCounters() const;
  // The error number of the first failed write to standard output (EPIPE
  // when its reader has gone), 0 while none failed. A failed write stops the
  // run after its pass.
  int OutputError() const { return output_.WriteError(); }

 private:
  const CommandLine& commandLine_;
  const std::atomic<bool>& stopRequested_;
  // Result lines may share the screen with the bar: standard output is a
  // terminal, or a pipe whose reader may show them.
  const bool resultsMayShow_;
  ResultOutput output_;

  std::array<std::int64_t, kCounterCount> counters_{};
  std::int64_t signsOnlyHits_ = 0;
  bool completed_ = false;
  std::optional<ProgressLine> progress_;  // on standard error, when it shows one
};

// Whether the stream is a terminal.
bool IsTerminal(std::FILE* stream);

}  // namespace morvane
