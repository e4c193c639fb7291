// Runs the real morvane-search and reads its two output streams apart.

#include "child_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

namespace morvane::test {
namespace {

const std::string kProgram = MORVANE_SEARCH_EXE;
const std::string kClosing = "Поиск решений завершён.";
const std::string kInterruption = "Процесс поиска решений прерван.";
const std::string kRow4Header = "4 ? 3 ? 2 ? 1 = 10 Поехали! ";

// The counters of any plain run of the row 4..1: plain hits have no counter.
const std::string kRow4PlainCounters =
    "sign combinations: 64\n"
    "factorial combinations: 1\n"
    "bracket placements: 1\n"
    "candidates evaluated: 64\n"
    "hits: one pair 0, two pairs 0, three pairs 0, factorials 0\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));  // an unterminated last line shows up as itself
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

ProcessResult RunSearchProgram(const std::vector<std::string>& args) {
  ProcessResult result = RunProgram(kProgram, args);
  EXPECT_FALSE(result.timedOut) << "the program did not end";
  return result;
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The result lines between the header and the closing line of a complete run.
std::vector<std::string> HitLines(const std::vector<std::string>& lines) {
  if (lines.size() < 2) return {};
  return {lines.begin() + 1, lines.end() - 1};
}

// ---- complete runs with known results ----

struct KnownRun {
  const char* name;
  std::vector<std::string> args;
  std::string header;
  std::string counters;  // standard error, exactly
  std::size_t hitCount;
  std::string tag;                    // every hit line starts with it
  std::string firstHit;               // checked when not empty
  std::string lastHit;                // checked when not empty
  std::vector<std::string> someHits;  // present, in this order
};

void PrintTo(const KnownRun& run, std::ostream* os) { *os << run.name; }

class KnownRunTest : public testing::TestWithParam<KnownRun> {};

TEST_P(KnownRunTest, PrintsTheResultListAndTheCounters) {
  const KnownRun& run = GetParam();
  const ProcessResult result = RunSearchProgram(run.args);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, run.counters);

  ASSERT_FALSE(result.out.empty());
  EXPECT_EQ(result.out.back(), '\n');
  const std::vector<std::string> lines = Lines(result.out);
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
  auto from = hits.begin();
  for (const std::string& expected : run.someHits) {
    from = std::find(from, hits.end(), expected);
    ASSERT_NE(from, hits.end()) << "missing or out of order: " << expected;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, KnownRunTest,
    testing::Values(
        KnownRun{"Row4Plain",
                 {"--row", "4", "--year", "10"},
                 kRow4Header,
                 kRow4PlainCounters,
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
                 "hits: one pair 25, two pairs 0, three pairs 0, factorials 0\n",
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
                 "hits: one pair 36, two pairs 0, three pairs 0, factorials 36\n",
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
                 "hits: one pair 0, two pairs 3, three pairs 0, factorials 0\n",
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
            "hits: one pair 0, two pairs 0, three pairs 65, factorials 65\n",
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
  std::vector<std::string> args;
};

void PrintTo(const ThreadedRun& run, std::ostream* os) { *os << run.name; }

class ThreadCountTest : public testing::TestWithParam<ThreadedRun> {};

TEST_P(ThreadCountTest, OutputDoesNotDependOnTheThreadCount) {
  const ThreadedRun& run = GetParam();
  const ProcessResult single = RunSearchProgram(With(run.args, {"--threads", "1"}));
  ASSERT_TRUE(single.exited);
  ASSERT_EQ(single.exitCode, 0);
  // Enough hits that a reordering between passes would show.
  ASSERT_GT(HitLines(Lines(single.out)).size(), 20u);

  for (const std::vector<std::string>& more :
       {std::vector<std::string>{"--threads", "8"}, std::vector<std::string>{}}) {
    const ProcessResult many = RunSearchProgram(With(run.args, more));
    ASSERT_TRUE(many.exited);
    EXPECT_EQ(many.exitCode, 0);
    EXPECT_EQ(many.out, single.out) << (more.empty() ? "default threads" : "--threads 8");
    EXPECT_EQ(many.err, single.err) << (more.empty() ? "default threads" : "--threads 8");
  }
}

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

// ---- corrected inputs ----

struct Correction {
  const char* name;
  std::vector<std::string> args;
  std::string header;
  std::string report;  // what standard error says before the counters
};

void PrintTo(const Correction& correction, std::ostream* os) { *os << correction.name; }

class CorrectionTest : public testing::TestWithParam<Correction> {};

TEST_P(CorrectionTest, RunsForTheCorrectedValueAndSaysSo) {
  const Correction& correction = GetParam();
  const ProcessResult result = RunSearchProgram(With({"--row", "4"}, correction.args));
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), correction.header);
  EXPECT_EQ(lines.back(), kClosing);
  EXPECT_EQ(result.err, correction.report + kRow4PlainCounters);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CorrectionTest,
    testing::Values(Correction{"YearAbove2020",
                               {"--year", "2021"},
                               "4 ? 3 ? 2 ? 1 = 2020 Поехали! ",
                               "year \"2021\" corrected to 2020\n"},
                    Correction{"NegativeYear",
                               {"--year", "-5"},
                               "4 ? 3 ? 2 ? 1 = 5 Поехали! ",
                               "year \"-5\" corrected to 5\n"},
                    Correction{"YearNotANumber",
                               {"--year", "abc"},
                               "4 ? 3 ? 2 ? 1 = 2020 Поехали! ",
                               "year \"abc\" corrected to 2020\n"},
                    Correction{"EmptyYear",
                               {"--year", ""},
                               "4 ? 3 ? 2 ? 1 = 2020 Поехали! ",
                               "year \"\" corrected to 2020\n"},
                    Correction{"NegativeTolerance",
                               {"--year", "10", "--tolerance", "-7"},
                               kRow4Header,
                               "tolerance \"-7\" corrected to 7\n"},
                    Correction{"ToleranceNotANumber",
                               {"--year", "-10", "--tolerance", "x"},
                               kRow4Header,
                               "year \"-10\" corrected to 10\ntolerance \"x\" corrected to 0\n"}),
    [](const testing::TestParamInfo<Correction>& info) { return std::string(info.param.name); });

// ---- command lines that cannot run ----

struct BadCommandLine {
  const char* name;
  std::vector<std::string> args;
  std::string culprit;  // the error names it
};

void PrintTo(const BadCommandLine& bad, std::ostream* os) { *os << bad.name; }

class BadCommandLineTest : public testing::TestWithParam<BadCommandLine> {};

TEST_P(BadCommandLineTest, ExitsWithUsageAndRunsNothing) {
  const BadCommandLine& bad = GetParam();
  const ProcessResult result = RunSearchProgram(bad.args);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find(bad.culprit), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("\nusage: morvane-search "), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cli, BadCommandLineTest,
    testing::Values(
        BadCommandLine{"UnknownOption", {"--row", "4", "--bogus"}, "'--bogus'"},
        BadCommandLine{"StrayArgument", {"4"}, "'4'"},
        BadCommandLine{"RowBelowRange", {"--row", "3"}, "--row: must be from 4 to 10"},
        BadCommandLine{"RowAboveRange", {"--row", "11"}, "--row: must be from 4 to 10"},
        BadCommandLine{"RowNotANumber", {"--row", "x"}, "--row: not a whole number"},
        BadCommandLine{"ThreadsZero", {"--threads", "0"}, "--threads: must be at least 1"},
        BadCommandLine{"ThreadsNotANumber", {"--threads", "two"}, "--threads: not a whole number"},
        BadCommandLine{"RowMissingValue", {"--row"}, "--row: missing value"},
        BadCommandLine{"YearMissingValue", {"--one-pair", "--year"}, "--year: missing value"},
        BadCommandLine{"FlagWithValue", {"--factorials=yes"}, "--factorials: takes no value"}),
    [](const testing::TestParamInfo<BadCommandLine>& info) {
      return std::string(info.param.name);
    });

// ---- how the options are read ----

TEST(CliOptions, HelpGoesToStandardOutput) {
  const ProcessResult result = RunSearchProgram({"--row", "4", "--help", "--bogus"});
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.out.starts_with("usage: morvane-search ")) << result.out;
  EXPECT_NE(result.out.find("--three-pairs"), std::string::npos);
  EXPECT_EQ(result.err, "");
}

TEST(CliOptions, AttachedValuesAndRepeatsReadAsSeparateAndLast) {
  const ProcessResult separate = RunSearchProgram({"--row", "4", "--year", "10", "--one-pair"});
  const ProcessResult attached = RunSearchProgram({"--row=4", "--year=10", "--one-pair"});
  const ProcessResult repeated = RunSearchProgram(
      {"--row", "9", "--year", "2020", "--one-pair", "--row", "4", "--year", "10"});
  for (const ProcessResult* result : {&separate, &attached, &repeated}) {
    ASSERT_TRUE(result->exited);
    EXPECT_EQ(result->exitCode, 0);
  }
  EXPECT_TRUE(separate.out.starts_with(kRow4Header + "\n")) << separate.out;
  EXPECT_GT(Lines(separate.out).size(), 2u);
  EXPECT_EQ(attached.out, separate.out);
  EXPECT_EQ(attached.err, separate.err);
  EXPECT_EQ(repeated.out, separate.out);
  EXPECT_EQ(repeated.err, separate.err);
}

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

// ---- Ctrl-C ----

TEST(CliInterrupt, StopsAfterThePassWithTheInterruptionLine) {
  // Far too long to finish: about a billion candidates.
  ChildProcess child(kProgram, {"--row", "9", "--one-pair", "--two-pairs", "--factorials"});
  const std::string header = "9 ? 8 ? 7 ? 6 ? 5 ? 4 ? 3 ? 2 ? 1 = 2020 Поехали! \n";
  ASSERT_TRUE(child.WaitForOutput(header, std::chrono::minutes(1))) << "the run did not begin";
  child.SendSignal(SIGINT);
  const ProcessResult result = child.Finish(std::chrono::minutes(2));
  ASSERT_FALSE(result.timedOut) << "the run did not stop";
  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.exitCode, 130);

  EXPECT_TRUE(result.out.starts_with(header));
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), kInterruption);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kInterruption), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kClosing), 0);
  EXPECT_TRUE(result.err.starts_with("sign combinations: 65536\nfactorial combinations: 128\n"))
      << result.err;
}

}  // namespace
}  // namespace morvane::test
