// SPDX-License-Identifier: MIT
#include "cli/option_words.hpp"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace morvane {
namespace {

// A dash followed by a digit is not an option, which lets "--year -5" carry a negative number; a
// lone "-" is a value too, while "--" counts as an option. The cast is needed because isalpha is
// undefined for negative char values.
bool LooksLikeOption(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-' &&
         (arg[1] == '-' || std::isalpha(static_cast<unsigned char>(arg[1])) != 0);
}

// Edits (insertions, deletions, replacements) from one text to the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // One row of the usual table is enough: after round i, row[j] is the distance from the first i
  // characters of a to the first j of b.
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, as it is the diagonal neighbour of the next column.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known options a mistyped one most likely meant, in the order known:
// those it begins, or else those fewest edits away, unless every one is far.
std::vector<std::string> Nearest(const std::vector<OptionWord>& options, std::string_view name) {
  std::vector<std::string> nearest;
  // "--" begins every long option, so so short a text would suggest them all.
  if (name.size() <= 2) return nearest;
  // The limit grows with the length: 2 edits for "--yaer", 4 for "--tolerence".
  std::size_t best = std::max<std::size_t>(2, (name.size() + 2) / 3);
  for (const OptionWord& option : options) {
    const std::size_t distance =
        option.name.starts_with(name) ? 0 : EditDistance(name, option.name);
    // A closer option drops those found so far, an equally close one joins them. "--th" begins
    // both --three-pairs and --threads, so both are offered.
    if (distance < best) nearest.clear();
    if (distance <= best) {
      best = distance;
      nearest.push_back(option.name);
    }
  }
  return nearest;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted.append(text) += '\'';
  return quoted;
}

}  // namespace

// Returns the first problem, yet reads on after finding one, because a later --help or --version
// cancels it.
std::optional<std::string> MisusedOption(const std::vector<OptionWord>& options,
                                         const std::vector<std::string_view>& args) {
  std::optional<std::string> problem;
  const auto note = [&problem](std::string text) {
    if (!problem) problem = std::move(text);
  };
  // The value each option was given, or the option itself for a flag.
  std::vector<std::optional<std::string_view>> given(options.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!LooksLikeOption(arg)) {
      note("not expected: " + Quoted(arg) + " (a value follows its option, as in --row 4)");
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const auto known =
        std::find_if(options.begin(), options.end(),
                     [name](const OptionWord& option) { return option.name == name; });
    if (known == options.end()) {
      std::string text = std::string(name) + ": unknown option";
      const std::vector<std::string> nearest = Nearest(options, name);
      for (std::size_t n = 0; n < nearest.size(); ++n)
        text += (n == 0 ? "; did you mean " : n + 1 == nearest.size() ? " or " : ", ") + nearest[n];
      if (!nearest.empty()) text += '?';
      note(std::move(text));
      continue;
    }
    // With a value, as in "--help=x", it is not an answer and is reported below like other flags.
    if (known->answersAtOnce && equals == std::string_view::npos) return std::nullopt;
    std::string_view value = arg;
    if (!known->takesValue) {
      if (equals != std::string_view::npos)
        note(known->name + ": takes no value, but was given " + Quoted(arg.substr(equals + 1)));
    } else if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
      if (value.empty()) note(known->name + ": the value after '=' is missing");
    } else if (i + 1 == args.size()) {
      note(known->name + ": a value is missing");
    } else if (LooksLikeOption(args[i + 1])) {
      // The next word is not consumed, so the loop still checks it as an option.
      note(known->name + ": a value is missing before " + Quoted(args[i + 1]));
    } else {
      // Steps over the value, which would otherwise be reported as a stray word.
      value = args[++i];
    }
    std::optional<std::string_view>& before =
        given[static_cast<std::size_t>(known - options.begin())];
    // "--row 4 --row 5" gives "--row: given twice ('4', then '5')".
    if (before) {
      note(known->name + ": given twice" +
           (known->takesValue ? " (" + Quoted(*before) + ", then " + Quoted(value) + ")" : ""));
    }
    before = value;
  }
  return problem;
}

}  // namespace morvane
