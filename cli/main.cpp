// SPDX-License-Identifier: MIT
// morvane-search: the search of the window program, run from a terminal.

#include "cli/command_line.hpp"
#include "cli/terminal_window.hpp"
#include "search/search_run.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

namespace {

constexpr int kExitFailure = 1;
// What a shell reports for a program ended by SIGINT.
constexpr int kExitInterrupted = 130;

// Set by the Ctrl-C handler, read by the run after every pass.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void OnInterrupt(int) { stopRequested.store(true, std::memory_order_relaxed); }

// The first Ctrl-C asks the run to stop after its pass; the handler is then
// reset, so a second one ends the program at once.
void InstallInterruptHandler() {
#ifdef _WIN32
  std::signal(SIGINT, OnInterrupt);
#else
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
#endif
}

void WriteError(const std::string& message) {
  std::fputs(("morvane-search: " + message + "\n").c_str(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  const morvane::CommandLineReading reading = morvane::ReadCommandLine(argc, argv);
  if (reading.exitStatus) return *reading.exitStatus;
  const morvane::CommandLine& commandLine = reading.line;

  unsigned threads = commandLine.threads;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());

  InstallInterruptHandler();
  morvane::TerminalWindow window(commandLine, stopRequested,
                                 commandLine.progress && morvane::IsTerminal(stderr));
  try {
    morvane::RunSearch(window, threads, commandLine.evaluator);
  } catch (const std::exception& error) {
    window.Finish();
    WriteError(std::string("search failed: ") + error.what());
    return kExitFailure;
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
  window.WriteCounters();
  if (std::ferror(stdout)) {
    WriteError("could not write the results to standard output");
    return kExitFailure;
  }
  return interrupted ? kExitInterrupted : 0;
}
