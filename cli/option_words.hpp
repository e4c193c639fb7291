// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// An option as the command line spells it.
struct OptionWord {
  std::string name;  // with its dashes: "--row", "-h"
  bool takesValue = false;
  bool answersAtOnce = false;  // --help, --version: answered whatever else the line holds
};

// What is wrong with the way the arguments use the options, in the
// program's own words: a value missing, a value given to an option that
// takes none, an unknown option (with the known one it is nearest to, when
// one is near), an option given twice, an argument that belongs to no
// option. Empty when there is nothing wrong, or when an option that is
// answered at once appears. A value follows its option as the next
// argument or after '='; a next argument that begins like an option ("--x",
// "-x") is none, while "-5" and "-" are values.
std::optional<std::string> MisusedOption(const std::vector<OptionWord>& options,
                                         const std::vector<std::string_view>& args);

}  // namespace morvane
