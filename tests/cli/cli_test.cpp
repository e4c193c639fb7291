// SPDX-License-Identifier: MIT
// Runs the real morvane-search and reads its two output streams apart.

#include "search/variant_pass.hpp"
#include "search_program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvane::test {
namespace {

// Runs the search program as a child process and compares its exit status, standard output and
// standard error with known texts or with another run's. The table-driven suites keep arguments
// and expectations in structs, with one parameterized test body for each kind of struct; the
// single tests mostly set several runs side by side. In an ordinary run the header, the hit lines
// and the closing line go to standard output and the counters to standard error. The closed-pipe
// and interrupt tests rely on a full pipe holding the program back, so they first check that a
// complete run writes more than that.
const std::string kRow4Header = "4 ? 3 ? 2 ? 1 = 10 Поехали! ";

// ---- complete runs with known results ----

struct KnownRun {
  // Doubles as the test's name through the lambda at the instantiation, so it must be unique there
  // and hold no spaces or punctuation.
  const char* name;
  std::vector<std::string> args;
  std::string header;
  std::string counters;  // standard error, exactly
  // Must not be zero: the test takes the first and last hit by front() and back() whenever those
  // texts are given.
  std::size_t hitCount;
  std::string tag;                    // every hit line starts with it
  std::string firstHit;               // checked when not empty
  std::string lastHit;                // checked when not empty
  std::vector<std::string> someHits;  // present, in this order
};

// GoogleTest finds PrintTo by argument-dependent lookup and prints the case's name with it,
// instead of the bytes of the struct.
void PrintTo(const KnownRun& run, std::ostream* os) { *os << run.name; }

// Carries no state; it only ties the parameter type to the test, as TEST_P needs a fixture class.
class KnownRunTest : public testing::TestWithParam<KnownRun> {};

// Checks the whole standard error, but of standard output only the header, the closing line, the
// number of hits, their common tag and the chosen hits.
TEST_P(KnownRunTest, PrintsTheResultListAndTheCounters) {
  const KnownRun& run = GetParam();
  const ProcessResult result = RunSearchProgram(run.args);
  // The exit code is valid only for a program that exited, so this check stops the test before the
  // code is compared.
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, run.counters);

  // Stops here on empty output, since back() on an empty string is undefined.
  ASSERT_FALSE(result.out.empty());
  EXPECT_EQ(result.out.back(), '\n');
  const std::vector<std::string> lines = Lines(result.out);
  // Two lines at least, so that the header and the closing line are not one and the same line.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), run.header);
  EXPECT_EQ(lines.back(), kClosing);

  const std::vector<std::string> hits = HitLines(lines);
  ASSERT_EQ(hits.size(), run.hitCount);
  for (const std::string& hit : hits) EXPECT_TRUE(hit.starts_with(run.tag)) << hit;
  if (!run.firstHit.empty()) {
    EXPECT_EQ(hits.front(), run.firstHit);
  }
  if (!run.lastHit.empty()) {
    EXPECT_EQ(hits.back(), run.lastHit);
  }
  // Each search starts where the last one matched, so other hits may lie between the expected
  // ones, but an expected hit that comes earlier in the output is not found.
  auto from = hits.begin();
  for (const std::string& expected : run.someHits) {
    from = std::find(from, hits.end(), expected);
    ASSERT_NE(from, hits.end()) << "missing or out of order: " << expected;
  }
}

// The candidates are the product of the three counts above them. Row 4 has three gaps of four
// signs each, 4 * 4 * 4 = 64; with 6 placements that makes 384, and with 4 factorial combinations
// 1536. Row 6 gives 4^5 = 1024 signs, times 16 factorial combinations, 16384. A hit with brackets
// and factorials is counted under both, hence 36 and 36. Inner values may be fractions: in 4 * (3
// / 2 + 1) the bracket is 2.5 and the result 10.
INSTANTIATE_TEST_SUITE_P(
    Cli, KnownRunTest,
    testing::Values(
        KnownRun{"Row4Plain",
                 {"--row", "4", "--year", "10"},
                 kRow4Header,
                 "sign combinations: 64\n"
                 "factorial combinations: 1\n"
                 "bracket placements: 1\n"
                 "candidates evaluated: 64\n"
                 "hits: signs only 5, one pair 0, two pairs 0, three pairs 0, factorials 0\n",
                 5,
                 " : ",
                 " :  4  +  3   +  2  + 1  = 10",
                 " :  4  *  3   -  2  / 1  = 10",
                 {" :  4  +  3   *  2  * 1  = 10", " :  4  +  3   *  2  / 1  = 10",
                  " :  4  *  3   -  2  * 1  = 10"}},
        KnownRun{"Row4OnePair",
                 {"--row", "4", "--year", "10", "--one-pair"},
                 kRow4Header,
                 "sign combinations: 64\n"
                 "factorial combinations: 1\n"
                 "bracket placements: 6\n"
                 "candidates evaluated: 384\n"
                 "hits: signs only 0, one pair 25, two pairs 0, three pairs 0, factorials 0\n",
                 25,
                 "  1() : ",
                 "  1() : (4  +  3 ) +  2  + 1  = 10",
                 "  1() :  4  * (3   /  2  + 1) = 10",
                 {}},
        KnownRun{"Row4OnePairFactorials",
                 {"--row", "4", "--year", "10", "--one-pair", "--factorials"},
                 kRow4Header,
                 "sign combinations: 64\n"
                 "factorial combinations: 4\n"
                 "bracket placements: 6\n"
                 "candidates evaluated: 1536\n"
                 "hits: signs only 0, one pair 36, two pairs 0, three pairs 0, factorials 36\n",
                 36,
                 " !&1() : ",
                 "",
                 "",
                 {" !&1() : (4! -  3!) /  2  + 1  = (24 -  6) /  2  + 1  = 10"}},
        KnownRun{"Row4TwoPairs",
                 {"--row", "4", "--year", "10", "--two-pairs"},
                 kRow4Header,
                 "sign combinations: 64\n"
                 "factorial combinations: 1\n"
                 "bracket placements: 1\n"
                 "candidates evaluated: 64\n"
                 "hits: signs only 0, one pair 0, two pairs 3, three pairs 0, factorials 0\n",
                 3,
                 " 2() : ",
                 " 2() : (4  +  3 ) + (2  + 1) = 10",
                 " 2() : (4  *  3 ) - (2  / 1) = 10",
                 {" 2() : (4  *  3 ) - (2  * 1) = 10"}},
        KnownRun{
            "Row6ThreePairsFactorials",
            {"--row", "6", "--year", "10", "--three-pairs", "--factorials"},
            "6 ? 5 ? 4 ? 3 ? 2 ? 1 = 10 Поехали! ",
            "sign combinations: 1024\n"
            "factorial combinations: 16\n"
            "bracket placements: 1\n"
            "candidates evaluated: 16384\n"
            "hits: signs only 0, one pair 0, two pairs 0, three pairs 65, factorials 65\n",
            65,
            " !&3() : ",
            " !&3() : (6  +  5 ) + (4   -  3!) + (2  - 1) = (6  +  5 ) + (4   -  6) + (2  - 1) "
            "= 10",
            "",
            {}}),
    [](const testing::TestParamInfo<KnownRun>& info) { return std::string(info.param.name); });

// ---- the same lines on one thread as on many ----

struct ThreadedRun {
  const char* name;
  // Leaves out --threads, which the test adds itself.
  std::vector<std::string> args;
};

void PrintTo(const ThreadedRun& run, std::ostream* os) { *os << run.name; }

class ThreadCountTest : public testing::TestWithParam<ThreadedRun> {};

// Takes the run on one thread as the reference, then asks for the same bytes on both streams from
// eight threads and from the default number. Standard error is compared too, so the counters may
// not depend on the threads either.
TEST_P(ThreadCountTest, OutputDoesNotDependOnTheThreadCount) {
  const ThreadedRun& run = GetParam();
  const ProcessResult single = RunSearchProgram(With(run.args, {"--threads", "1"}));
  // The reference has to be sound before anything is compared with it: two runs that fail alike
  // would otherwise pass as equal.
  ASSERT_TRUE(single.exited);
  ASSERT_EQ(single.exitCode, 0);
  // Enough hits that a reordering between passes would show.
  ASSERT_GT(HitLines(Lines(single.out)).size(), 20u);

  // The empty list adds no option, which leaves the number of threads to the program.
  for (const std::vector<std::string>& more :
       {std::vector<std::string>{"--threads", "8"}, std::vector<std::string>{}}) {
    const ProcessResult many = RunSearchProgram(With(run.args, more));
    ASSERT_TRUE(many.exited);
    EXPECT_EQ(many.exitCode, 0);
    EXPECT_EQ(many.out, single.out) << (more.empty() ? "default threads" : "--threads 8");
    EXPECT_EQ(many.err, single.err) << (more.empty() ? "default threads" : "--threads 8");
  }
}

// Signs alone take the tolerance above the year, brackets and factorials below it. So year 50 with
// tolerance 20 covers 50 to 70, year 200 with 40 covers 160 to 200, and year 24 with 24 covers 0
// to 24. A narrower window needs care, as the test wants more than 20 hits from every case.
INSTANTIATE_TEST_SUITE_P(
    Cli, ThreadCountTest,
    testing::Values(
        ThreadedRun{
            "Row4OnePairFactorials",
            {"--row", "4", "--one-pair", "--factorials", "--year", "24", "--tolerance", "24"}},
        ThreadedRun{"Row6EveryKind",
                    {"--row", "6", "--one-pair", "--two-pairs", "--three-pairs", "--factorials",
                     "--year", "100", "--tolerance", "100"}},
        ThreadedRun{"Row7PlainWithTolerance", {"--row", "7", "--year", "50", "--tolerance", "20"}},
        ThreadedRun{"Row7FactorialsOnly",
                    {"--row", "7", "--factorials", "--year", "200", "--tolerance", "40"}}),
    [](const testing::TestParamInfo<ThreadedRun>& info) { return std::string(info.param.name); });

// ---- the year and the tolerance, taken as typed ----

struct ValueWindow {
  const char* name;
  std::vector<std::string> args;
  // Shows the year as the program read it rather than as it was typed: +010 comes back as 10.
  std::string header;
  std::int64_t lowest;  // every hit's value lies from lowest to highest
  std::int64_t highest;
  // False for the windows that reach to an end of the 64-bit range, which no arrangement of 4, 3,
  // 2 and 1 comes near.
  bool bothEndsFound;  // the lowest and the highest value are hits themselves
};

void PrintTo(const ValueWindow& window, std::ostream* os) { *os << window.name; }

class ValueWindowTest : public testing::TestWithParam<ValueWindow> {};

// Reads the value off each hit line and holds it against the window, keeping the lowest and the
// highest found. Values between the two ends are not asked for one by one.
TEST_P(ValueWindowTest, HitsLieInTheWindowOfTheYearAsTyped) {
  const ValueWindow& window = GetParam();
  const ProcessResult result = RunSearchProgram(window.args);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
  // Nothing is corrected, so nothing is said before the counters.
  EXPECT_TRUE(result.err.starts_with("sign combinations: ")) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), window.header);
  EXPECT_EQ(lines.back(), kClosing);

  const std::vector<std::string> hits = HitLines(lines);
  // Without hits the loop below would check nothing and the two extremes would keep their starting
  // values.
  ASSERT_FALSE(hits.empty());
  // Each extreme starts at the opposite end of the range, so that the first hit replaces both.
  std::int64_t lowestFound = std::numeric_limits<std::int64_t>::max();
  std::int64_t highestFound = std::numeric_limits<std::int64_t>::min();
  for (const std::string& hit : hits) {
    const std::int64_t value = LineValue(hit);
    EXPECT_GE(value, window.lowest) << hit;
    EXPECT_LE(value, window.highest) << hit;
    lowestFound = std::min(lowestFound, value);
    highestFound = std::max(highestFound, value);
  }
  if (window.bothEndsFound) {
    EXPECT_EQ(lowestFound, window.lowest);
    EXPECT_EQ(highestFound, window.highest);
  }
}

// Ends before the year, which each user appends together with the rest of the line.
const std::string kRow10Header = "10 ? 9 ? 8 ? 7 ? 6 ? 5 ? 4 ? 3 ? 2 ? 1 = ";
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// For the lowest year the window's top is -2^63 + (2^63 - 1) = -1; for the highest year, with a
// pair box and so with the tolerance below, its bottom is (2^63 - 1) - (2^63 - 1) = 0. The case
// +010 also shows that a leading zero does not make the number octal, which would give 8.
INSTANTIATE_TEST_SUITE_P(
    Cli, ValueWindowTest,
    testing::Values(
        // Signs only: up to the tolerance above the year. 2238 is a value of
        // the row too, just below the window.
        ValueWindow{"Row10PlainAboveTheYear",
                    {"--row", "10", "--year", "2239", "--tolerance", "4"},
                    kRow10Header + "2239 Поехали! ",
                    2239,
                    2243,
                    true},
        ValueWindow{"NegativeYear",
                    {"--row", "4", "--year", "-2"},
                    "4 ? 3 ? 2 ? 1 = -2 Поехали! ",
                    -2,
                    -2,
                    true},
        ValueWindow{
            "PlusSignAndLeadingZeros", {"--row", "4", "--year", "+010"}, kRow4Header, 10, 10, true},
        // The window's bounds saturate at the ends of the 64-bit range.
        ValueWindow{
            "LowestYearWidestTolerance",
            {"--row", "4", "--year", "-9223372036854775808", "--tolerance", "9223372036854775807"},
            "4 ? 3 ? 2 ? 1 = -9223372036854775808 Поехали! ",
            kInt64Min,
            -1,
            false},
        ValueWindow{"HighestYearWidestToleranceOnePair",
                    {"--row", "4", "--year", "9223372036854775807", "--tolerance",
                     "9223372036854775807", "--one-pair"},
                    "4 ? 3 ? 2 ? 1 = 9223372036854775807 Поехали! ",
                    0,
                    kInt64Max,
                    false}),
    [](const testing::TestParamInfo<ValueWindow>& info) { return std::string(info.param.name); });

// Compares two runs that differ only in the tolerance. The wider one must reach every value from
// 2027 - 7 = 2020 up to 2027, none above, and must hold the narrower run's lines unchanged.
TEST(CliYear, ComingYearWithBracketsAndTheToleranceBelow) {
  // One pair rather than two: a fifth of the candidates, so that the sanitizer
  // builds finish these row-10 runs in time on a small machine too.
  const std::vector<std::string> row10OnePair = {"--row", "10", "--one-pair", "--year", "2027"};
  // Gives no tolerance; as all its hits must equal 2027, this also pins the default to zero.
  const ProcessResult exact = RunSearchProgram(row10OnePair);
  const ProcessResult tolerant = RunSearchProgram(With(row10OnePair, {"--tolerance", "7"}));
  // Both runs print the same header, for it names the year but not the tolerance.
  for (const ProcessResult* result : {&exact, &tolerant}) {
    ASSERT_TRUE(result->exited);
    EXPECT_EQ(result->exitCode, 0);
    const std::vector<std::string> lines = Lines(result->out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), kRow10Header + "2027 Поехали! ");
    EXPECT_EQ(lines.back(), kClosing);
  }

  const std::vector<std::string> exactHits = HitLines(Lines(exact.out));
  // An empty list would let the loop below pass without checking a line.
  ASSERT_FALSE(exactHits.empty());
  for (const std::string& hit : exactHits) EXPECT_EQ(LineValue(hit), 2027) << hit;

  // Bracket lines take the tolerance below the year; every value of the
  // window is found, and the lines at the year are those of the exact run.
  std::set<std::int64_t> values;
  // Kept in output order, so that the comparison at the end covers the order of the lines as well
  // as their text.
  std::vector<std::string> atTheYear;
  for (const std::string& hit : HitLines(Lines(tolerant.out))) {
    const std::int64_t value = LineValue(hit);
    values.insert(value);
    if (value == 2027) atTheYear.push_back(hit);
  }
  // A set, since many arrangements share a value; equality also rules out values outside the
  // window.
  EXPECT_EQ(values, (std::set<std::int64_t>{2020, 2021, 2022, 2023, 2024, 2025, 2026, 2027}));
  EXPECT_EQ(atTheYear, exactHits);
}

// ---- which arrangements the boxes search ----

// The tally's columns after the value: signs only, factorials only, then the pairs.
std::vector<std::vector<std::int64_t>> TallyRows(const std::string& table) {
  std::vector<std::vector<std::int64_t>> rows;
  const std::vector<std::string> lines = Lines(table);
  // Starts at 1 to pass over the heading line.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::int64_t> row;
    // Goes from tab to tab, so the value before the first tab is left out. stoll stops at the next
    // tab by itself, and the text need not be cut there: a line of 10, 5 and 0 parted by tabs
    // gives the row 5, 0.
    for (std::size_t from = lines[i].find('\t'); from != std::string::npos;
         from = lines[i].find('\t', from + 1))
      row.push_back(std::stoll(lines[i].substr(from + 1)));
    rows.push_back(row);
  }
  return rows;
}

// Runs one window three times, with a pair box and factorials, with factorials alone and with
// signs alone, and adds up the tally's columns. The first run must count nothing in the two
// columns without brackets, while the other two runs show that such hits do exist.
TEST(CliBoxes, APairBoxLeavesOutTheSignsOnlyAndTheFactorialsOnlyArrangements) {
  const std::vector<std::string> window = {"--row",       "5",  "--year", "10",
                                           "--tolerance", "10", "--tally"};
  const ProcessResult withPairs = RunSearchProgram(With(window, {"--one-pair", "--factorials"}));
  const ProcessResult factorialsOnly = RunSearchProgram(With(window, {"--factorials"}));
  const ProcessResult signsOnly = RunSearchProgram(window);
  // Index 0 takes both bracketless columns of the run with pairs, index 1 the factorials-only
  // column of the second run, index 2 the signs-only column of the third.
  std::array<std::int64_t, 3> firstColumns{};  // of the three runs
  std::int64_t pairHits = 0;
  for (const auto& row : TallyRows(withPairs.out)) {
    // Guards the fixed indexes below and notices a change in the number of columns.
    ASSERT_EQ(row.size(), 9u);
    firstColumns[0] += row[0] + row[1];
    pairHits += row[2] + row[3];
  }
  for (const auto& row : TallyRows(factorialsOnly.out)) firstColumns[1] += row[1];
  for (const auto& row : TallyRows(signsOnly.out)) firstColumns[2] += row[0];
  EXPECT_EQ(firstColumns[0], 0);
  // Shows that the zero above does not come from an empty tally.
  EXPECT_GT(pairHits, 0);
  EXPECT_GT(firstColumns[1], 0) << "the same window has factorials-only hits";
  EXPECT_GT(firstColumns[2], 0) << "the same window has signs-only hits";
}

// ---- command lines that cannot run ----

struct BadCommandLine {
  // Becomes part of the test's name through CaseName, so it must be unique within its
  // instantiation and free of spaces and hyphens. It is a string because BadNumberTexts puts its
  // names together at run time.
  std::string name;
  std::vector<std::string> args;
  // Only the middle of the message: the test puts the program's name before it and the hint about
  // --help after it.
  std::string error;  // what standard error says first, after the program's name
};

void PrintTo(const BadCommandLine& bad, std::ostream* os) { *os << bad.name; }

class BadCommandLineTest : public testing::TestWithParam<BadCommandLine> {};

// Expects status 2 and the exact text of standard error. Since standard output must be empty, the
// problem has to be found before the header is printed.
TEST_P(BadCommandLineTest, ExitsWithUsageAndRunsNothing) {
  const BadCommandLine& bad = GetParam();
  const ProcessResult result = RunSearchProgram(bad.args);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "morvane-search: " + bad.error + "\nRun 'morvane-search --help' for the options.\n");
}

// Shared by the three instantiations of this suite, whose different prefixes keep their tests
// apart.
std::string CaseName(const testing::TestParamInfo<BadCommandLine>& info) { return info.param.name; }

// What --year and --tolerance refuse: anything but a whole decimal number of
// the 64-bit range, and a negative tolerance.
std::vector<BadCommandLine> BadNumberTexts() {
  // The last two texts lie just one past each end of the 64-bit range, 2^63 and -2^63 - 1. The
  // empty text is an argument of its own and is refused as a number; an empty value after '=' has
  // a different message, tested under OptionWords.
  const struct {
    const char* name;
    std::string text;
  } texts[] = {
      {"Empty", ""},
      {"Letters", "abc"},
      {"Hexadecimal", "0x10"},
      {"PlusAlone", "+"},
      {"MinusAlone", "-"},
      {"TwoSigns", "+-5"},
      {"LeadingSpace", " 2027"},
      {"TrailingSpace", "2027 "},
      {"Fraction", "2027.0"},
      {"Exponent", "2e3"},
      {"FullwidthDigits", "\uFF12\uFF10\uFF12\uFF17"},
      {"ArabicIndicDigits", "\u0662\u0660\u0662\u0667"},
      {"AboveInt64", "9223372036854775808"},
      {"BelowInt64", "-9223372036854775809"},
  };
  std::vector<BadCommandLine> cases;
  for (const auto& text : texts) {
    // Each text is tried with both options, and substr(2) drops the two hyphens from the test's
    // name: --year with Letters becomes yearLetters. The loop variable is a string so that it can
    // be cut and joined.
    for (const std::string option : {"--year", "--tolerance"}) {
      cases.push_back(
          {option.substr(2) + text.name,
           {"--row", "4", option, text.text},
           option + ": not a whole decimal number in the 64-bit range: '" + text.text + "'"});
    }
  }
  // A well-formed number, so it passes the reading and fails on its sign alone; for --year the
  // sign is allowed.
  cases.push_back({"ToleranceNegative",
                   {"--row", "4", "--tolerance", "-1"},
                   "--tolerance: must not be negative: '-1'"});
  // The one 64-bit value whose negation does not fit in 64 bits, so the refusal must not depend on
  // negating it.
  cases.push_back({"ToleranceLowestInt64",
                   {"--row", "4", "--tolerance", "-9223372036854775808"},
                   "--tolerance: must not be negative: '-9223372036854775808'"});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(BadNumber, BadCommandLineTest, testing::ValuesIn(BadNumberTexts()),
                         CaseName);

// Rows 3 and 11 lie one outside the range on either side. 0x8 would be a good row if hexadecimal
// were read, so it must fail as a number and not for its range. The message about --tally and
// --format names --tally first in whichever order the two are given, and quotes the format.
INSTANTIATE_TEST_SUITE_P(
    Cli, BadCommandLineTest,
    testing::Values(
        BadCommandLine{"RowBelowRange", {"--row", "3"}, "--row: must be from 4 to 10: '3'"},
        BadCommandLine{"RowAboveRange", {"--row", "11"}, "--row: must be from 4 to 10: '11'"},
        BadCommandLine{"RowHexadecimal",
                       {"--row", "0x8"},
                       "--row: not a whole decimal number in the 64-bit range: '0x8'"},
        BadCommandLine{"ThreadsZero", {"--threads", "0"}, "--threads: must be at least 1: '0'"},
        BadCommandLine{"ThreadsNotANumber",
                       {"--threads", "two"},
                       "--threads: not a whole decimal number in the 64-bit range: 'two'"},
        BadCommandLine{"EvaluatorUnknown",
                       {"--evaluator", "fast"},
                       "--evaluator: must be split, compiled or parser: 'fast'"},
        BadCommandLine{"FormatUnknown",
                       {"--format", "csv"},
                       "--format: must be lines, expressions or json: 'csv'"},
        BadCommandLine{"TallyWithFormat",
                       {"--tally", "--format", "json"},
                       "--tally: cannot go with --format: 'json'"},
        BadCommandLine{"FormatLinesWithTally",
                       {"--format", "lines", "--tally"},
                       "--tally: cannot go with --format: 'lines'"}),
    CaseName);

// How the options themselves are misused.
INSTANTIATE_TEST_SUITE_P(
    OptionWords, BadCommandLineTest,
    testing::Values(
        BadCommandLine{"RowMissingValue", {"--row"}, "--row: a value is missing"},
        BadCommandLine{
            "FormatMissingValue", {"--one-pair", "--format"}, "--format: a value is missing"},
        BadCommandLine{"RowFollowedByAnOption",
                       {"--row", "--no-progress"},
                       "--row: a value is missing before '--no-progress'"},
        BadCommandLine{"YearMissingAttachedValue",
                       {"--one-pair", "--year="},
                       "--year: the value after '=' is missing"},
        BadCommandLine{"FlagWithValue",
                       {"--factorials=no"},
                       "--factorials: takes no value, but was given 'no'"},
        BadCommandLine{"EssentialBracketsWithValue",
                       {"--essential-brackets=yes"},
                       "--essential-brackets: takes no value, but was given 'yes'"},
        BadCommandLine{"UnknownFarFromAny", {"--row", "4", "--bogus"}, "--bogus: unknown option"},
        BadCommandLine{"UnknownShort", {"-x"}, "-x: unknown option"},
        BadCommandLine{"UnknownMisspelt",
                       {"--tolerence", "3"},
                       "--tolerence: unknown option; did you mean --tolerance?"},
        BadCommandLine{"UnknownBeginningOfTwo",
                       {"--thr", "4"},
                       "--thr: unknown option; did you mean --three-pairs or --threads?"},
        BadCommandLine{"YearGivenTwice",
                       {"--year", "2027", "--year", "2028"},
                       "--year: given twice ('2027', then '2028')"},
        BadCommandLine{"RowGivenTwiceEitherWay",
                       {"--row=4", "--row", "4"},
                       "--row: given twice ('4', then '4')"},
        BadCommandLine{"FlagGivenTwice",
                       {"--one-pair", "--row", "4", "--one-pair"},
                       "--one-pair: given twice"},
        BadCommandLine{"StrayArgument",
                       {"4"},
                       "not expected: '4' (a value follows its option, as in --row 4)"},
        // The first problem of the line is the one told.
        BadCommandLine{"FirstOfTwoProblems",
                       {"--rows", "4", "--year"},
                       "--rows: unknown option; did you mean --row?"}),
    CaseName);

// ---- how the options are read ----

TEST(CliOptions, HelpAndVersionGoToStandardOutput) {
  // A bad year stands before --help and an unknown option after it; neither may keep the help from
  // being printed with status 0.
  const ProcessResult help = RunSearchProgram({"--year", "x", "--help", "--bogus"});
  ASSERT_TRUE(help.exited);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("\nUsage: morvane-search [OPTIONS]\n"), std::string::npos) << help.out;
  // Looks for single pieces of the help, so that its wording and layout can change around them.
  for (const char* option :
       {"--three-pairs", "--evaluator", "--version", "--format", "--essential-brackets", "--tally",
        "'!&3()'", "hits left out: ", "hits: signs only 0, ",
        "1 when the results could not be written", "shows as 141"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(help.err, "");

  // The version is asked for next to a valid option; the output must be the version line alone,
  // with no search run.
  const ProcessResult version = RunSearchProgram({"--row", "4", "--version"});
  ASSERT_TRUE(version.exited);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("morvane-search ") + MORVANE_VERSION + "\n");
  EXPECT_EQ(version.err, "");
}

// Takes the run without --evaluator as the reference and expects each named evaluator to match it
// on both streams, counters included.
TEST(CliOptions, EveryEvaluatorGivesTheSameRun) {
  const std::vector<std::string> args = {
      "--row",        "6",      "--one-pair", "--two-pairs", "--three-pairs",
      "--factorials", "--year", "100",        "--tolerance", "100"};
  const ProcessResult byDefault = RunSearchProgram(args);
  ASSERT_TRUE(byDefault.exited);
  ASSERT_EQ(byDefault.exitCode, 0);
  ASSERT_GT(HitLines(Lines(byDefault.out)).size(), 20u);
  for (const char* evaluator : {"split", "compiled", "parser"}) {
    const ProcessResult result = RunSearchProgram(With(args, {"--evaluator", evaluator}));
    ASSERT_TRUE(result.exited);
    // A build without the text pass must refuse the parser as a bad command line, so this branch
    // checks the refusal and does not just skip it. One side is made a string because comparing
    // two char pointers would compare addresses.
    if (!kTextPassBuilt && evaluator == std::string("parser")) {
      EXPECT_EQ(result.exitCode, 2);
      EXPECT_NE(result.err.find("--evaluator: this build has no parser: 'parser'"),
                std::string::npos)
          << result.err;
      continue;
    }
    EXPECT_EQ(result.exitCode, 0) << evaluator;
    EXPECT_EQ(result.out, byDefault.out) << evaluator;
    EXPECT_EQ(result.err, byDefault.err) << evaluator;
  }
}

// Covers a value joined to its option by '=' and a value that begins with a hyphen, which must not
// be taken for an option.
TEST(CliOptions, AttachedValuesReadAsSeparateOnesAndNegativeValuesAsValues) {
  const ProcessResult separate = RunSearchProgram({"--row", "4", "--year", "10", "--one-pair"});
  const ProcessResult attached = RunSearchProgram({"--row=4", "--year=10", "--one-pair"});
  for (const ProcessResult* result : {&separate, &attached}) {
    ASSERT_TRUE(result->exited);
    EXPECT_EQ(result->exitCode, 0);
  }
  // Equal outputs alone could come from the same misreading twice; the header proves that row 4
  // and year 10 were understood.
  EXPECT_TRUE(separate.out.starts_with(kRow4Header + "\n")) << separate.out;
  // More than the header and the closing line, so there are hits to compare.
  EXPECT_GT(Lines(separate.out).size(), 2u);
  EXPECT_EQ(attached.out, separate.out);
  EXPECT_EQ(attached.err, separate.err);

  const ProcessResult negative = RunSearchProgram({"--year", "-2", "--row", "4"});
  ASSERT_TRUE(negative.exited);
  EXPECT_EQ(negative.exitCode, 0);
  EXPECT_TRUE(negative.out.starts_with("4 ? 3 ? 2 ? 1 = -2 Поехали! \n")) << negative.out;
}

// Row 9 has eight gaps, hence 4^8 = 65536 sign combinations; a single factorial combination means
// that factorials are off by default.
TEST(CliOptions, DefaultsAreRowNineAndYear2020) {
  const ProcessResult result = RunSearchProgram({});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "9 ? 8 ? 7 ? 6 ? 5 ? 4 ? 3 ? 2 ? 1 = 2020 Поехали! ");
  EXPECT_EQ(lines.back(), kClosing);
  EXPECT_TRUE(result.err.starts_with("sign combinations: 65536\nfactorial combinations: 1\n"))
      << result.err;
}

// ---- a reader that goes away ----

struct ClosedPipeRun {
  const char* name;
  // Without --evaluator, which the test adds. The complete output must be larger than what is read
  // first plus what the pipe holds.
  std::vector<std::string> args;
};

void PrintTo(const ClosedPipeRun& run, std::ostream* os) { *os << run.name; }

class ClosedPipeTest : public testing::TestWithParam<ClosedPipeRun> {};

// For each evaluator, waits for the first line, closes the reading end while output is still to
// come, and expects the program to die of SIGPIPE. The complete run made first supplies the size
// that proves there is more to write.
TEST_P(ClosedPipeTest, EveryEngineEndsAsAClosedPipeEndsAProgram) {
  const std::vector<std::string>& args = GetParam().args;
  const ProcessResult complete = RunSearchProgram(args);
  ASSERT_TRUE(complete.exited);
  ASSERT_EQ(complete.exitCode, 0);
  for (const std::string evaluator : {"split", "compiled", "parser"}) {
    // The refusal of the parser in such a build is tested under CliOptions; here there is no run
    // to cut short.
    if (!kTextPassBuilt && evaluator == "parser") continue;
    // Started directly rather than through RunSearchProgram, because the test must act on the pipe
    // while the program runs.
    ChildProcess child(kProgram, With(args, {"--evaluator", evaluator}));
    ASSERT_TRUE(child.WaitForOutput("\n", std::chrono::minutes(1))) << evaluator;
    // Before the reader goes the program can have written what was read and
    // what the pipe holds; the rest it writes after.
    ASSERT_GT(complete.out.size(), child.OutputSoFar().size() + child.OutputPipeCapacity())
        << evaluator;
    child.CloseOutput();
    // Goes on reading standard error, whose pipe stays open, and then reaps the program.
    const ProcessResult result = child.Finish(std::chrono::minutes(2));
    ASSERT_FALSE(result.timedOut) << evaluator;
    // Catching the failed write and exiting with a status is not accepted: a shell must see a
    // death by signal, which it shows as 128 + 13 = 141.
    EXPECT_FALSE(result.exited) << evaluator << " exited with " << result.exitCode;
    EXPECT_EQ(result.signal, SIGPIPE) << evaluator;
    // Neither counters nor a complaint may appear once the reader has gone.
    EXPECT_EQ(result.err, "") << evaluator;
  }
}

// Covers 0 to 100 with every kind of bracket and factorials. Narrowing it shrinks the output,
// which must stay larger than the pipe in each of the formats below.
const std::vector<std::string> kRow6EveryKind = {
    "--row",        "6",      "--one-pair", "--two-pairs", "--three-pairs",
    "--factorials", "--year", "100",        "--tolerance", "100"};

// The tally case takes the tolerance below the year because of its pair box: -999999 to 0 makes
// 1000000 values.
INSTANTIATE_TEST_SUITE_P(
    Cli, ClosedPipeTest,
    testing::Values(ClosedPipeRun{"Lines", kRow6EveryKind},
                    ClosedPipeRun{"Expressions", With(kRow6EveryKind, {"--format", "expressions"})},
                    ClosedPipeRun{"Json", With(kRow6EveryKind, {"--format", "json"})},
                    ClosedPipeRun{"EssentialBrackets",
                                  With(kRow6EveryKind, {"--essential-brackets"})},
                    // A million values, every one listed once the run has ended.
                    ClosedPipeRun{"Tally",
                                  {"--row", "4", "--one-pair", "--year", "0", "--tolerance",
                                   "999999", "--tally"}}),
    [](const testing::TestParamInfo<ClosedPipeRun>& info) { return std::string(info.param.name); });

// On Linux every write to /dev/full fails with ENOSPC, which stands in for a full disk. The
// message must be all of standard error, so the counters may not be printed either.
TEST(CliOutput, ResultsThatCannotBeWrittenEndWithStatusOne) {
  ChildProcess child(kProgram, {"--row", "4", "--year", "10"}, "/dev/full");
  const ProcessResult result = child.Finish(std::chrono::minutes(1));
  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "morvane-search: could not write the results to standard output: " +
                            std::string(std::strerror(ENOSPC)) + "\n");
}

// ---- Ctrl-C ----

TEST(CliInterrupt, StopsAfterThePassWithTheInterruptionLine) {
  // Some 9.6 MB of lines. The test reads nothing past the header until the
  // signal has gone out, so the run cannot get further than a full pipe and
  // its own buffer let it: it is held there, amid its passes, when the signal
  // comes.
  const std::vector<std::string> args = {"--row", "8", "--factorials", "--tolerance", "2020"};
  // Serves twice: its size shows that the interrupted run cannot have finished, and its lines are
  // what that run's lines are compared with.
  const ProcessResult complete = RunSearchProgram(args);
  ASSERT_TRUE(complete.exited);
  ASSERT_EQ(complete.exitCode, 0);
  const std::vector<std::string> all = Lines(complete.out);
  ASSERT_EQ(all.back(), kClosing);

  ChildProcess child(kProgram, args);
  const std::string header = "8 ? 7 ? 6 ? 5 ? 4 ? 3 ? 2 ? 1 = 2020 Поехали! \n";
  // The header shows that the run has begun, so the signal does not arrive during start-up.
  ASSERT_TRUE(child.WaitForOutput(header, std::chrono::minutes(1))) << "the run did not begin";
  // Far more than the program can write without the test reading.
  ASSERT_GT(complete.out.size(),
            child.OutputSoFar().size() + child.OutputPipeCapacity() + kOutputBufferBound);
  // Sent before any further reading; Finish then empties the pipe, which lets a write that is
  // waiting go on and the program reach its own stop.
  child.SendSignal(SIGINT);
  const ProcessResult result = child.Finish(std::chrono::minutes(2));
  ASSERT_FALSE(result.timedOut) << "the run did not stop";
  // The program has to handle SIGINT and exit by itself, unlike with a closed pipe, where the
  // signal ends it.
  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  // 128 + 2, the status by which shells report an end by SIGINT.
  EXPECT_EQ(result.exitCode, 130);

  // The lines of the passes applied, in the complete run's order, then the
  // interruption line alone.
  std::vector<std::string> lines = Lines(result.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), kInterruption);
  // Takes the interruption line off, so that what remains can be compared with the beginning of
  // the complete run.
  lines.pop_back();
  // Proves that the run was cut short, and also keeps std::equal below within the complete run's
  // lines, as it is given no end for them.
  ASSERT_LT(lines.size(), all.size());
  EXPECT_TRUE(std::equal(lines.begin(), lines.end(), all.begin()))
      << "the lines are not those the complete run begins with";
  // Row 8 has 4^7 = 16384 sign combinations, and 64 = 2^6 factorial ones, as the numbers 3 to 8
  // may each be marked or not. Only these first counters are compared.
  EXPECT_TRUE(result.err.starts_with("sign combinations: 16384\nfactorial combinations: 64\n"))
      << result.err;
}

}  // namespace
}  // namespace morvane::test
