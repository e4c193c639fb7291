#pragma once

#include "search/search_window.hpp"

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane {

// What the command line asks for. The texts go to the run as typed; the run
// itself corrects them, exactly as it does the window's two edits.
struct CommandLine {
  int rowItem = 1;  // 9 down to 1, the window's default row
  std::string yearText = "2020";
  std::string toleranceText = "0";
  OptionBoxes options;
  unsigned threads = 0;  // 0: one per hardware thread
  bool progress = true;
  bool help = false;
};

// A command line that cannot be run; the message names the offending argument.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name, left to right. A repeated option
// takes its last value; "--help" stops the reading and sets help.
// Throws UsageError for anything it cannot accept.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// The one-line synopsis, and the synopsis with a line per option.
std::string_view UsageLine();
std::string HelpText();

}  // namespace morvane
