// SPDX-License-Identifier: MIT
#pragma once

#include "search/run_settings.hpp"
#include "search/search_window.hpp"
#include "views/view_choice.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

namespace morvane {

// What the command line asks for. The year and the tolerance are taken as
// they are: the window's corrections do not apply here.
struct CommandLine {
  int rowItem = 1;  // 9 down to 1, the window's default row
  ExactTarget target{2020, 0};
  OptionBoxes options;
  unsigned threads = 0;  // 0: one per hardware thread
  bool progress = true;
  Evaluator evaluator = Evaluator::Split;
  OutputFormat format = OutputFormat::Lines;
  bool essentialBrackets = false;  // leave out hits with a pair that changes nothing
  bool tally = false;              // a table of counts per value instead of the hits

  // The threads the run is to use: as asked, or one per hardware thread.
  unsigned RunThreads() const {
    return threads > 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
  }
};

// The outcome of reading the arguments: either a search to run, or the exit
// status of a command line that has been answered already (the help or the
// version on standard output, or a usage error on standard error).
struct CommandLineReading {
  CommandLine line;
  std::optional<int> exitStatus;
};

// Reads argv[1..argc-1]. An option given twice is a usage error.
CommandLineReading ReadCommandLine(int argc, const char* const* argv);

}  // namespace morvane
