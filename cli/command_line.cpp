// SPDX-License-Identifier: MIT
#include "cli/command_line.hpp"

#include "cli/option_words.hpp"
#include "search/expression_templates.hpp"
#include "search/variant_pass.hpp"
#include "views/decimal_number.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

namespace {

// Opens the usage errors and the version text and is the name CLI11 puts in the help. The examples
// in kFooter spell the name out, so a new name has to be entered there too.
constexpr const char* kProgramName = "morvane-search";
// main returns this status unchanged, before it installs signal handlers or starts a search.
constexpr int kExitUsage = 2;

constexpr const char* kDescription =
    "Solves N ? N-1 ? ... ? 1 = year by trying every sign in every gap, and\n"
    "optionally factorials and up to three pairs of brackets, and prints every\n"
    "arrangement whose exact value is a whole number next to the year.\n";

// Plain text that nothing ties to the code: the statuses 1, 2 and 130 repeat constants here and in
// cli/main.cpp, and the rules for essential brackets repeat those of IsSuperfluous. A change in
// either place has to be made here by hand.
constexpr const char* kFooter =
    "Year and tolerance:\n"
    "  Unlike the window program, the terminal search takes the year and the\n"
    "  tolerance as they are: any whole decimal number of the 64-bit range, a\n"
    "  year above 2020 included. Any other text is refused, never corrected.\n"
    "\n"
    "Output:\n"
    "  The result lines go to standard output, every one of them, or the view\n"
    "  of them that --format or --tally asks for; the progress bar (on a\n"
    "  terminal) and the final counters go to standard error. Ctrl-C stops the\n"
    "  search after the current pass; a view then ends with what it has, and\n"
    "  the interruption line goes to standard error.\n"
    "\n"
    "Result lines:\n"
    "  A header line, one line a hit, and a closing line. A hit's line opens\n"
    "  with a tag for its kind: ':' signs only; '!' factorials, no brackets;\n"
    "  '1()', '2()', '3()' one, two, three pairs of brackets; '!&1()', '!&2()',\n"
    "  '!&3()' the same with factorials. With --factorials every hit has the\n"
    "  '!' tag, whether a number is marked or not, and its line shows the text\n"
    "  with the marks, then with every factorial worked out, then the value.\n"
    "\n"
    "Counters:\n"
    "  'sign combinations' and 'factorial combinations' are the ways to fill\n"
    "  the gaps and to mark the numbers (1 without --factorials); 'bracket\n"
    "  placements' those of the pairs for one sign combination (1 without\n"
    "  brackets); 'candidates evaluated' every arrangement tried. 'hits' counts\n"
    "  the hits with signs only (a counter the window does not show), with one,\n"
    "  two and three pairs; 'factorials' counts every hit of a run with\n"
    "  --factorials, marked or not.\n"
    "  With --essential-brackets a last line says how many hits it left out.\n"
    "\n"
    "Formats:\n"
    "  'lines' shows the result lines. 'expressions' and 'json' show one line\n"
    "  a hit and neither the header nor the closing line: an expression as a\n"
    "  calculator takes it and its value, or a JSON object whose 'factorials'\n"
    "  is the number of marks.\n"
    "\n"
    "Essential brackets:\n"
    "  A pair of brackets cannot change the value when it holds only * and /\n"
    "  and does not follow a /, or when it holds a + or -, follows nothing or\n"
    "  a +, and is followed by nothing, a + or a -. A hit with such a pair is\n"
    "  the same arithmetic as one with fewer pairs, and is left out.\n"
    "\n"
    "Tally:\n"
    "  A header line, then one line for each whole value of the window: the\n"
    "  value, the hits of each kind (signs only, factorials only, one pair,\n"
    "  one pair with factorials, two pairs, two with factorials, three pairs,\n"
    "  three with factorials) and their total, separated by tabs. A window of\n"
    "  at most a million values lists every value, zeros included; a wider\n"
    "  one only the values with hits.\n"
    "\n"
    "Exit status:\n"
    "  0 after a complete search; 1 when the results could not be written (a\n"
    "  full disk, a closed standard output that is not a pipe) or the search\n"
    "  failed, with a message; 2 for a bad command line (an unknown option, a\n"
    "  missing value, a value given to a flag, an option given twice, options\n"
    "  that cannot go together); 130 after Ctrl-C.\n"
    "  When standard output is a pipe whose reader has gone (as after\n"
    "  '| head'), the program ends silently as SIGPIPE ends it, which a shell\n"
    "  shows as 141.\n"
    "\n"
    "Examples:\n"
    "  The ways to make 2027 from the row 10 with two pairs of brackets:\n"
    "    morvane-search --row 10 --year 2027 --two-pairs\n"
    "  The row 4 with two pairs and factorials makes 10 in 8 ways, these among\n"
    "  them, the first without a mark:\n"
    "    morvane-search --row 4 --year 10 --two-pairs --factorials\n"
    "     !&2() : (4  +  3 ) + (2  + 1) = (4  +  3 ) + (2  + 1) = 10\n"
    "     !&2() : (4! +  3!) / (2  + 1) = (24 +  6) / (2  + 1) = 10\n"
    "  and its counters end with\n"
    "    hits: signs only 0, one pair 0, two pairs 8, three pairs 0, factorials 8\n"
    "  With --format expressions, and with --format json:\n"
    "    (4!+3!)/(2+1) = 10\n"
    "    {\"expression\":\"(4!+3!)/(2+1)\",\"value\":10,\"pairs\":2,\"factorials\":2}\n"
    "  With --essential-brackets the first is left out, the second kept, and\n"
    "    hits left out: one pair 0, two pairs 5, three pairs 0\n"
    "  How many ways each year from 2023 to 2027 has with one pair (columns\n"
    "  separated by tabs, shortened here):\n"
    "    morvane-search --row 10 --year 2027 --tolerance 4 --one-pair --tally\n"
    "    value  signs only  factorials only  one pair  ...  total\n"
    "    2023   0           0                16        ...  16";

// CLI11's layout, with a blank after the comma of "-h, --help".
class SearchHelpFormatter : public CLI::Formatter {
 public:
  // CLI11 joins an option's names with bare commas, so "-h,--help" comes back as "-h, --help"; a
  // name without a comma passes through unchanged.
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string names;
    for (const char c : CLI::Formatter::make_option_name(option, positional)) {
      names += c;
      if (c == ',') names += ' ';
    }
    return names;
  }
};

// A command line that cannot run; the message names the option and the text.
class UsageError : public std::runtime_error {
 public:
  // Builds texts such as "--row: must be from 4 to 10: '12'". It is no CLI::ParseError: the
  // converters throw it after CLI11 has finished, and the last try block of ReadCommandLine turns
  // it into the usage status.
  UsageError(const std::string& option, const std::string& problem, const std::string& text)
      : std::runtime_error(option + ": " + problem + ": '" + text + "'") {}
};

// CLI11 reads numbers with any base prefix and leading blanks; these options
// take decimal text only, so they are read as text and converted here.
std::int64_t Whole(const std::string& option, const std::string& text) {
  const std::optional<std::int64_t> value = ReadDecimal(text);
  if (!value) throw UsageError(option, "not a whole decimal number in the 64-bit range", text);
  return *value;
}

// Returns the item's place in the window's list of rows, not N itself: row 9 is item 1.
int RowItem(const std::string& text) {
  const std::int64_t first = Whole("--row", text);
  // The range is checked on the 64-bit value, before the cast. Narrowed first, 4294967300 would
  // commonly become 4 and pass as a row. Numbers out of range and rows that the lookup does not
  // find both end as a negative item, and so share one message.
  const int item = first >= 4 && first <= 10 ? RowItemStartingAt(static_cast<int>(first)) : -1;
  if (item < 0) throw UsageError("--row", "must be from 4 to 10", text);
  return item;
}

std::int64_t Tolerance(const std::string& text) {
  const std::int64_t tolerance = Whole("--tolerance", text);
  // A text like "-1" does get this far, because MisusedOption takes a dash followed by a digit for
  // a value. Zero is allowed and is the default.
  if (tolerance < 0) throw UsageError("--tolerance", "must not be negative", text);
  return tolerance;
}

unsigned Threads(const std::string& text) {
  const std::int64_t threads = Whole("--threads", text);
  // Zero has to be refused, since CommandLine::threads uses 0 for "one per hardware thread". For
  // the same reason the value is capped before the cast below: with a 32-bit unsigned, 4294967296
  // would wrap to 0 and silently mean the default.
  if (threads < 1) throw UsageError("--threads", "must be at least 1", text);
  // The run takes no more threads than the machine runs at once anyway.
  return static_cast<unsigned>(
      std::min<std::int64_t>(threads, std::numeric_limits<unsigned>::max()));
}

// The words are compared exactly, so "Split" is refused like any unknown word.
Evaluator EvaluatorNamed(const std::string& text) {
  if (text == "split") return Evaluator::Split;
  if (text == "compiled") return Evaluator::Compiled;
  if (text == "parser") {
    // The word is known but the pass may not be built in. Refusing it here, with a message of its
    // own, ends the program before a search starts and does not suggest that the name was
    // misspelt.
    if (!kTextPassBuilt) throw UsageError("--evaluator", "this build has no parser", text);
    return Evaluator::Parser;
  }
  throw UsageError("--evaluator", "must be split, compiled or parser", text);
}

OutputFormat FormatNamed(const std::string& text) {
  if (text == "lines") return OutputFormat::Lines;
  if (text == "expressions") return OutputFormat::Expressions;
  if (text == "json") return OutputFormat::Json;
  throw UsageError("--format", "must be lines, expressions or json", text);
}

// Flags take no "=value": "--factorials=no" must not quietly mean something.
CLI::Option* AddFlag(CLI::App& app, const std::string& name, bool& target,
                     const std::string& description) {
  // MisusedOption reports a flag with a value first and in plainer words; this setting makes CLI11
  // refuse it as well.
  return app.add_flag(name, target, description)->disable_flag_override();
}

}  // namespace

// Works in four steps: describe the options to CLI11, check the shape of the arguments with
// MisusedOption, let CLI11 parse them, then convert the collected texts. The first step that fails
// or answers sets exitStatus and returns; `line` is complete only when exitStatus is empty, so
// callers must look at that first.
CommandLineReading ReadCommandLine(int argc, const char* const* argv) {
  CommandLineReading reading;
  CommandLine& line = reading.line;

  CLI::App app(kDescription, kProgramName);
  // The formatter has to be in place before the column width is set, because get_formatter()
  // returns the current one and a later replacement would lose the width.
  app.formatter(std::make_shared<SearchHelpFormatter>());
  app.get_formatter()->column_width(22);
  app.footer(kFooter);
  // These defaults reach only options added afterwards, so this stands before the first
  // add_option. With TakeLast a repeat is no error to CLI11, and "--row 4 --row 5 --help" can
  // still print the help; without the --help, MisusedOption reports the repeat before CLI11
  // parses.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  // The values are taken as text and checked once the whole line is read, so
  // that --help anywhere is answered, whatever else the line holds.
  std::string rowText, yearText, toleranceText, threadsText, evaluatorText, formatText;
  // The pointer is kept because it later tells whether the option was given at all. The defaults
  // named in these help texts are only words; the real ones are the initial values in CommandLine.
  CLI::Option* const row =
      app.add_option("--row", rowText, "the row N down to 1, N from 4 to 10 (default 9)")
          ->type_name("N");
  CLI::Option* const year =
      app.add_option("--year", yearText, "the target year, any whole decimal number (default 2020)")
          ->type_name("Y");
  CLI::Option* const tolerance = app.add_option("--tolerance", toleranceText,
                                                "how far below the year a hit may lie; for signs\n"
                                                "only, how far above it (default 0)")
                                     ->type_name("T");
  // Flags have no text to check, so they write straight into the result through the reference
  // `line`.
  AddFlag(app, "--one-pair", line.options.onePair, "try one pair of brackets");
  AddFlag(app, "--two-pairs", line.options.twoPairs, "try two pairs of brackets");
  AddFlag(app, "--three-pairs", line.options.threePairs, "try three pairs of brackets");
  AddFlag(app, "--factorials", line.options.factorials, "try factorials");
  CLI::Option* const threads = app.add_option("--threads", threadsText,
                                              "passes run on K threads, K >= 1 (default: one\n"
                                              "per hardware thread)")
                                   ->type_name("K");
  // CommandLine stores the opposite, whether progress is wanted, so the flag lands in a local and
  // is turned round at the end.
  bool noProgress = false;
  AddFlag(app, "--no-progress", noProgress, "no progress bar, even on a terminal");
  CLI::Option* const evaluator = app.add_option("--evaluator", evaluatorText,
                                                "split (default): joins halves of the\n"
                                                "arrangements by exact value; compiled:\n"
                                                "decides every candidate from its structure;\n"
                                                "parser: as text through the expression\n"
                                                "parser; both slower references")
                                     ->type_name("E");
  CLI::Option* const format = app.add_option("--format", formatText,
                                             "lines (default): the result lines as the\n"
                                             "window shows them; expressions: one\n"
                                             "calculator expression a hit; json: one JSON\n"
                                             "object a hit (JSON Lines)")
                                  ->type_name("F");
  AddFlag(app, "--essential-brackets", line.essentialBrackets,
          "leave out the hits with a pair of brackets\n"
          "that cannot change the value");
  AddFlag(app, "--tally", line.tally,
          "instead of the hits, a table of their\n"
          "number per value of the window and kind\n"
          "(not with --format)");

  // Set last, so that the help lists them last.
  app.set_help_flag("-h,--help", "print this text and exit");
  app.set_version_flag("--version", std::string(kProgramName) + " " + MORVANE_VERSION,
                       "print the program's version and exit");

  // Marks the reading as answered and returns a copy of it, so that each failing step can end with
  // one return statement. Some fields of `line` may already be filled by then.
  const auto usageError = [&reading](const char* message) {
    std::cerr << kProgramName << ": " << message << "\n"
              << "Run '" << kProgramName << " --help' for the options.\n";
    reading.exitStatus = kExitUsage;
    return reading;
  };
  // CLI11's own words for a misused option are its internals' ("1 required
  // N missing", "a disallowed flag override"), and it takes an option as the
  // value of the one before: the arguments' shape is checked first, here.
  std::vector<OptionWord> words;
  // Taken from CLI11's own list, so an option added above is known to the check without a second
  // table. The loop must therefore come after the last option, help and version included.
  for (const CLI::Option* option : app.get_options()) {
    const bool answersAtOnce = option == app.get_help_ptr() || option == app.get_version_ptr();
    // A flag expects no items, so its maximum is 0; an option such as --row expects one.
    const bool takesValue = option->get_items_expected_max() > 0;
    // CLI11 keeps the names without their dashes. They are put back because MisusedOption compares
    // whole words as typed; -h and --help become two entries.
    for (const std::string& name : option->get_lnames())
      words.push_back({"--" + name, takesValue, answersAtOnce});
    for (const std::string& name : option->get_snames())
      words.push_back({"-" + name, takesValue, answersAtOnce});
  }
  // Skips the program's name. The min keeps the range empty, not reversed, when argc is 0.
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  if (const std::optional<std::string> misuse = MisusedOption(words, args))
    return usageError(misuse->c_str());

  try {
    // CLI11 reports --help and --version by throwing too. Success derives from ParseError, so its
    // handler has to come first, or a request for help would end as a usage error.
    app.parse(argc, argv);
  } catch (const CLI::Success& answered) {
    // --help or --version: the answer goes to standard output.
    reading.exitStatus = app.exit(answered, std::cout, std::cerr);
    // The text may still sit in the stream's buffer, where a full disk goes unnoticed. Flushing
    // first lets the test below see the failure and return 1 instead of 0.
    std::cout.flush();
    if (!std::cout) reading.exitStatus = 1;
    return reading;
  } catch (const CLI::ParseError& error) {
    return usageError(error.what());
  }

  try {
    // An option that was not given is skipped and leaves the default in `line`. The order is fixed
    // here and not by the user: "--year x --row 3" complains about --row.
    if (*row) line.rowItem = RowItem(rowText);
    if (*year) line.target.year = Whole("--year", yearText);
    if (*tolerance) line.target.tolerance = Tolerance(toleranceText);
    if (*threads) line.threads = Threads(threadsText);
    if (*evaluator) line.evaluator = EvaluatorNamed(evaluatorText);
    if (*format) line.format = FormatNamed(formatText);
    // Tests whether --format was given, not what it says, so "--tally --format lines" is refused
    // although lines is the default. It comes after the conversion, so a misspelt format is
    // reported as such first.
    if (line.tally && *format) throw UsageError("--tally", "cannot go with --format", formatText);
  } catch (const UsageError& error) {
    return usageError(error.what());
  }
  line.progress = !noProgress;
  return reading;
}

}  // namespace morvane
