// SPDX-License-Identifier: MIT
// morvane-search: the search of the window program, run from a terminal.

#include "cli/command_line.hpp"
#include "cli/progress_line.hpp"
#include "cli/terminal_window.hpp"
#include "search/search_run.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

constexpr int kExitFailure = 1;
// What a shell reports for a program ended by SIGINT.
constexpr int kExitInterrupted = 130;

// Set by the Ctrl-C handler, read by the run after every pass.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// The first Ctrl-C asks the run to stop after its pass; a second one ends
// the program at once, the progress line taken off the screen first.
extern "C" void OnInterrupt(int signal) {
  if (!stopRequested.exchange(true)) return;
  morvane::EraseProgressLineFromSignal();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void InstallSignalHandlers() {
#ifdef _WIN32
  std::signal(SIGINT, OnInterrupt);
#else
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  // A reader that goes away ends the run through a failed write, so that
  // the progress line can be taken off the screen.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

// Ends the program as a closed pipe would have ended it.
[[noreturn]] void EndAsByBrokenPipe() {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
#endif
  std::_Exit(kExitFailure);
}

void WriteError(const std::string& message) {
  std::fputs(("morvane-search: " + message + "\n").c_str(), stderr);
}

// After a failed write of the results: ends as a closed pipe would have
// ended the program, or says what failed.
int OutputFailure(int error) {
  if (error == EPIPE) EndAsByBrokenPipe();
  WriteError(std::string("could not write the results to standard output: ") +
             std::strerror(error));
  return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  const morvane::CommandLineReading reading = morvane::ReadCommandLine(argc, argv);
  if (reading.exitStatus) return *reading.exitStatus;
  const morvane::CommandLine& commandLine = reading.line;

  InstallSignalHandlers();
  morvane::TerminalWindow window(commandLine, stopRequested,
                                 commandLine.progress && morvane::IsTerminal(stderr));
  try {
    morvane::RunSearch(window, commandLine.RunThreads(), commandLine.evaluator);
  } catch (const std::exception& error) {
    window.Finish();
    WriteError(std::string("search failed: ") + error.what());
    return kExitFailure;
  }

  if (window.OutputError() != 0) {
    window.Finish();
    return OutputFailure(window.OutputError());
  }
  // A stop that came after the last pass changes nothing: the run is complete.
  const bool interrupted = !window.Completed();
  if (interrupted && !stopRequested.load()) {
    window.Finish();
    WriteError("the search ended before its last pass");
    return kExitFailure;
  }
  if (interrupted) window.AppendLine(morvane::kInterruptionLine);
  window.Finish();
  if (window.OutputError() != 0) return OutputFailure(window.OutputError());
  window.WriteCounters();
  return interrupted ? kExitInterrupted : 0;
}
