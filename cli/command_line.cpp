#include "cli/command_line.hpp"
#include "platform/text_conversions.hpp"
#include "search/expression_templates.hpp"

#include <optional>
#include <string>

namespace morvane {

namespace {

constexpr std::string_view kUsageLine =
    "usage: morvane-search [--row N] [--year TEXT] [--tolerance TEXT]\n"
    "                      [--one-pair] [--two-pairs] [--three-pairs] [--factorials]\n"
    "                      [--threads K] [--no-progress]\n";

constexpr std::string_view kHelpBody =
    "\n"
    "Solves N ? N-1 ? ... ? 1 = year by trying every sign, and optionally\n"
    "factorials and brackets, in every gap.\n"
    "\n"
    "  --row N           the row N down to 1, N from 4 to 10 (default 9)\n"
    "  --year TEXT       the target year (default 2020; above 2020 becomes 2020)\n"
    "  --tolerance TEXT  how far below the year a hit may lie, above it for\n"
    "                    signs only (default 0)\n"
    "  --one-pair        try one pair of brackets\n"
    "  --two-pairs       try two pairs of brackets\n"
    "  --three-pairs     try three pairs of brackets\n"
    "  --factorials      try factorials\n"
    "  --threads K       passes run on K threads, K >= 1 (default: one per\n"
    "                    hardware thread)\n"
    "  --no-progress     no progress bar, even on a terminal\n"
    "  --help            this text\n"
    "\n"
    "The result lines go to standard output, the progress bar and the final\n"
    "counters to standard error. Ctrl-C stops the search after the current pass.\n"
    "Exit status: 0 after a complete search, 2 for a bad command line,\n"
    "130 after Ctrl-C.\n";

int ReadNumber(std::string_view option, std::string_view value) {
  try {
    return StrToInt(value);
  } catch (const EConvertError&) {
    throw UsageError(std::string(option) + ": not a whole number: '" + std::string(value) + "'");
  }
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view option = args[i];
    // "--name=value" is read as "--name value".
    std::optional<std::string_view> attached;
    if (const auto equals = option.find('='); option.starts_with("--") && equals != option.npos) {
      attached = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
    // The next argument is always the value, even when it starts with '-':
    // "--year -5" is a year to correct, not a missing value.
    const auto value = [&]() -> std::string_view {
      if (attached) return *attached;
      if (i + 1 == args.size()) throw UsageError(std::string(option) + ": missing value");
      return args[++i];
    };
    const auto flag = [&]() -> bool {
      if (attached) throw UsageError(std::string(option) + ": takes no value");
      return true;
    };

    if (option == "--help" || option == "-h") {
      line.help = true;
      return line;
    } else if (option == "--row") {
      const std::string_view text = value();
      const int item = RowItemStartingAt(ReadNumber(option, text));
      if (item < 0) throw UsageError("--row: must be from 4 to 10: '" + std::string(text) + "'");
      line.rowItem = item;
    } else if (option == "--year") {
      line.yearText = value();
    } else if (option == "--tolerance") {
      line.toleranceText = value();
    } else if (option == "--threads") {
      const std::string_view text = value();
      const int threads = ReadNumber(option, text);
      if (threads < 1)
        throw UsageError("--threads: must be at least 1: '" + std::string(text) + "'");
      line.threads = static_cast<unsigned>(threads);
    } else if (option == "--one-pair") {
      line.options.onePair = flag();
    } else if (option == "--two-pairs") {
      line.options.twoPairs = flag();
    } else if (option == "--three-pairs") {
      line.options.threePairs = flag();
    } else if (option == "--factorials") {
      line.options.factorials = flag();
    } else if (option == "--no-progress") {
      line.progress = !flag();
    } else {
      throw UsageError("unknown argument: '" + std::string(args[i]) + "'");
    }
  }
  return line;
}

std::string_view UsageLine() { return kUsageLine; }
std::string HelpText() { return std::string(kUsageLine).append(kHelpBody); }

}  // namespace morvane
