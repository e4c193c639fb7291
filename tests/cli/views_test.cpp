// SPDX-License-Identifier: MIT
// The views of morvane-search (--format, --essential-brackets, --tally),
// each checked against what the same run's result lines say, worked out here
// on their own: the lines are the reference.

#include "search_program.hpp"
#include "tests/support/generic_value.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace morvane::test {
namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// The tags in the order of the tally's columns.
constexpr std::array<const char*, 8> kTags = {
    " : ", " ! : ", "  1() : ", " !&1() : ", " 2() : ", " !&2() : ", " 3() : ", " !&3() : "};

std::size_t TagIndex(const std::string& line) {
  for (std::size_t i = 0; i < kTags.size(); ++i) {
    if (line.starts_with(kTags[i])) return i;
  }
  ADD_FAILURE() << "no tag: " << line;
  return 0;
}

// What a calculator takes: the line's first text (the marked one, where the
// line has it) without its blanks.
std::string CalculatorText(const std::string& line) {
  const std::size_t from = std::string(kTags[TagIndex(line)]).size();
  const std::string text = line.substr(from, line.find(" = ", from) - from);
  std::string expression;
  for (const char c : text) {
    if (c != ' ') expression += c;
  }
  return expression;
}

std::string ExpressionLine(const std::string& line) {
  return CalculatorText(line) + " = " + std::to_string(LineValue(line));
}

// Fields of a JSON object, as the test's JSON parser writes them back.
std::string JsonFields(const std::string& line) {
  const std::string expression = CalculatorText(line);
  const auto count = [&expression](char c) {
    return std::count(expression.begin(), expression.end(), c);
  };
  return expression + "\t" + std::to_string(LineValue(line)) + "\t" + std::to_string(count('(')) +
         "\t" + std::to_string(count('!'));
}

bool EveryPairMatters(const std::string& line) {
  const std::string expression = CalculatorText(line);
  for (int pair = 0; pair < test_support::PairCount(expression); ++pair) {
    if (!test_support::PairCanChangeValue(expression, pair)) return false;
  }
  return true;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Reads JSON Lines with a real JSON parser and writes each object's fields
// back, tab-separated; fails on anything that is not one object a line.
std::string ParsedJson(const std::string& jsonLines) {
  // One file per test and process: the tests may run side by side, and so may
  // the suites of other build trees on the same machine.
  const testing::TestInfo* const test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::replace(name.begin(), name.end(), '/', '.');
  const std::string file = testing::TempDir() + name + "." + std::to_string(getpid()) + ".jsonl";
  std::ofstream(file, std::ios::binary) << jsonLines;
  const ProcessResult parsed = RunProgram(MORVANE_PYTHON3, {"-c", R"(
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    hit = json.loads(line)
    assert type(hit) is dict and sorted(hit) == ["expression", "factorials", "pairs", "value"], hit
    assert type(hit["expression"]) is str, hit
    assert all(type(hit[key]) is int for key in ("value", "pairs", "factorials")), hit
    print(hit["expression"], hit["value"], hit["pairs"], hit["factorials"], sep="\t")
)",
                                                            file});
  std::remove(file.c_str());
  EXPECT_TRUE(parsed.exited && parsed.exitCode == 0) << parsed.err;
  return parsed.out;
}

struct ViewedRun {
  const char* name;
  int row;
  std::vector<std::string> boxes;
  std::int64_t year;
  std::int64_t tolerance;
};

void PrintTo(const ViewedRun& run, std::ostream* os) { *os << run.name; }

std::vector<std::string> Args(const ViewedRun& run) {
  return With({"--row", std::to_string(run.row), "--year", std::to_string(run.year), "--tolerance",
               std::to_string(run.tolerance)},
              run.boxes);
}

// The tally of these hit lines, built from their tags and values.
std::string ExpectedTally(const ViewedRun& run, const std::vector<std::string>& hits) {
  std::map<std::int64_t, std::array<std::int64_t, 8>> counts;
  for (const std::string& hit : hits) ++counts[LineValue(hit)][TagIndex(hit)];
  // Signs only take the tolerance above the year, the rest below it; both
  // held at the ends of the 64-bit range.
  const bool signsOnly = run.boxes.empty();
  const std::int64_t low = signsOnly                              ? run.year
                           : run.year < kInt64Min + run.tolerance ? kInt64Min
                                                                  : run.year - run.tolerance;
  const std::int64_t high = !signsOnly                             ? run.year
                            : run.year > kInt64Max - run.tolerance ? kInt64Max
                                                                   : run.year + run.tolerance;
  const bool everyValue =
      static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) < 1000000;
  if (everyValue) {
    for (std::int64_t value = low;; ++value) {
      counts[value];
      if (value == high) break;
    }
  }
  std::string table =
      "value\tsigns only\tfactorials only\tone pair\tone pair with factorials\ttwo pairs\t"
      "two pairs with factorials\tthree pairs\tthree pairs with factorials\ttotal\n";
  for (const auto& [value, row] : counts) {
    EXPECT_TRUE(low <= value && value <= high) << value;
    std::int64_t total = 0;
    for (const std::int64_t count : row) total += count;
    table += std::to_string(value);
    for (const std::int64_t count : row) table.append("\t").append(std::to_string(count));
    table.append("\t").append(std::to_string(total)).append("\n");
  }
  return table;
}

class ViewTest : public testing::TestWithParam<ViewedRun> {
 protected:
  void SetUp() override {
    lines_ = RunSearchProgram(Args(GetParam()));
    ASSERT_TRUE(lines_.exited);
    ASSERT_EQ(lines_.exitCode, 0);
    const std::vector<std::string> all = Lines(lines_.out);
    ASSERT_GE(all.size(), 2u);
    ASSERT_EQ(all.back(), kClosing);
    header_ = all.front();
    hits_ = HitLines(all);
    for (const std::string& hit : hits_) {
      if (EveryPairMatters(hit)) {
        kept_.push_back(hit);
      } else {
        ++leftOut_[TagIndex(hit) / 2];
      }
    }
  }

  ProcessResult View(const std::vector<std::string>& options) const {
    ProcessResult result = RunSearchProgram(With(Args(GetParam()), options));
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    return result;
  }

  // The counters of the lines' run, and what --essential-brackets adds.
  std::string EssentialCounters() const {
    return lines_.err + "hits left out: one pair " + std::to_string(leftOut_[1]) + ", two pairs " +
           std::to_string(leftOut_[2]) + ", three pairs " + std::to_string(leftOut_[3]) + "\n";
  }

  ProcessResult lines_;
  std::string header_;
  std::vector<std::string> hits_;
  std::vector<std::string> kept_;          // every pair of brackets changes the value
  std::array<std::int64_t, 4> leftOut_{};  // by the number of pairs
};

TEST_P(ViewTest, ExpressionsAreTheLinesAsACalculatorTakesThem) {
  std::vector<std::string> expected;
  for (const std::string& hit : hits_) {
    expected.push_back(ExpressionLine(hit));
    // The calculator's reading gives the value: factorials and precedence as the line's.
    const std::string expression = CalculatorText(hit);
    EXPECT_EQ(test_support::OwnValueModPrime(expression), test_support::ModPrime(LineValue(hit)))
        << expression;
  }
  const ProcessResult result = View({"--format", "expressions"});
  EXPECT_EQ(result.out, Joined(expected));
  EXPECT_EQ(result.err, lines_.err);

  const ProcessResult lines = View({"--format", "lines"});
  EXPECT_EQ(lines.out, lines_.out);
  EXPECT_EQ(lines.err, lines_.err);
}

TEST_P(ViewTest, JsonIsOneValidObjectAHit) {
  std::vector<std::string> expected;
  for (const std::string& hit : hits_) expected.push_back(JsonFields(hit));
  const ProcessResult result = View({"--format", "json"});
  EXPECT_EQ(ParsedJson(result.out), Joined(expected));
  EXPECT_EQ(result.err, lines_.err);
}

TEST_P(ViewTest, EssentialBracketsLeaveOutTheHitsWithAPairThatChangesNothing) {
  std::vector<std::string> expected = {header_};
  expected.insert(expected.end(), kept_.begin(), kept_.end());
  expected.push_back(kClosing);
  const ProcessResult result = View({"--essential-brackets"});
  EXPECT_EQ(result.out, Joined(expected));
  EXPECT_EQ(result.err, EssentialCounters());

  std::vector<std::string> expressions;
  for (const std::string& hit : kept_) expressions.push_back(ExpressionLine(hit));
  const ProcessResult combined = View({"--format", "expressions", "--essential-brackets"});
  EXPECT_EQ(combined.out, Joined(expressions));
  EXPECT_EQ(combined.err, EssentialCounters());
}

TEST_P(ViewTest, TallyCountsTheLinesByValueAndKind) {
  const ProcessResult result = View({"--tally"});
  EXPECT_EQ(result.out, ExpectedTally(GetParam(), hits_));
  EXPECT_EQ(result.err, lines_.err);

  const ProcessResult essential = View({"--tally", "--essential-brackets"});
  EXPECT_EQ(essential.out, ExpectedTally(GetParam(), kept_));
  EXPECT_EQ(essential.err, EssentialCounters());
}

const std::vector<std::string> kEveryBox = {"--one-pair", "--two-pairs", "--three-pairs",
                                            "--factorials"};

INSTANTIATE_TEST_SUITE_P(
    Cli, ViewTest,
    testing::Values(
        ViewedRun{"Row4SignsOnly", 4, {}, 10, 0},
        ViewedRun{"Row4SignsOnlyAboveTheYear", 4, {}, 10, 5},
        ViewedRun{"Row5OnePairFactorials", 5, {"--one-pair", "--factorials"}, 10, 4},
        ViewedRun{"Row6EveryKind", 6, kEveryBox, 100, 100},
        ViewedRun{"Row6TwoAndThreePairsBelowZero", 6, {"--two-pairs", "--three-pairs"}, 5, 30},
        ViewedRun{"Row7FactorialsOnly", 7, {"--factorials"}, 200, 40},
        // A million values are every one listed; one more, only those with hits.
        ViewedRun{"MillionValues", 4, {"--one-pair"}, 0, 999999},
        ViewedRun{"MillionAndOneValues", 4, {"--one-pair"}, 0, 1000000},
        ViewedRun{"TopOfTheRange", 4, {"--one-pair"}, kInt64Max, 3},
        ViewedRun{"SignsOnlyHeldAtTheTop", 4, {}, kInt64Max - 1, 5},
        ViewedRun{"BottomOfTheRange", 4, {"--two-pairs"}, kInt64Min + 1, 4},
        ViewedRun{"WholeUpperHalf", 4, {"--one-pair"}, kInt64Max, kInt64Max}),
    [](const testing::TestParamInfo<ViewedRun>& info) { return std::string(info.param.name); });

TEST(CliViews, InterruptedJsonKeepsItsLinesAndSaysSoOnStandardError) {
  // Some 45 MB of lines, 26 MB of JSON. The test reads nothing past the first
  // object until the signal has gone out, so the run cannot get further than
  // the objects that a full pipe and the program's buffer hold, and the
  // blocks of lines that its reading threads hold: it is held there, amid
  // its passes, when the signal comes.
  const std::vector<std::string> args = {"--row", "9", "--factorials", "--tolerance", "2020"};
  const std::vector<std::string> jsonArgs = With(args, {"--format", "json"});
  const ProcessResult lines = RunSearchProgram(args);
  const ProcessResult json = RunSearchProgram(jsonArgs);
  ASSERT_EQ(lines.exitCode, 0);
  ASSERT_EQ(json.exitCode, 0);
  const std::vector<std::string> hits = HitLines(Lines(lines.out));
  const std::vector<std::string> objects = Lines(json.out);
  ASSERT_EQ(objects.size(), hits.size());

  ChildProcess child(kProgram, jsonArgs);
  ASSERT_TRUE(child.WaitForOutput("\n", std::chrono::minutes(1))) << "no hit came";
  // The hits whose objects the program can have begun to write, then their
  // lines and those of the blocks it holds: two for each reading thread, of
  // which there are at most four, and one more, being gathered or written. A
  // block is handed on once it holds a MiB.
  const std::size_t writable =
      child.OutputSoFar().size() + child.OutputPipeCapacity() + kOutputBufferBound;
  std::size_t written = 0, reached = Lines(lines.out).front().size() + 1;
  for (std::size_t hit = 0; hit < hits.size() && written < writable; ++hit) {
    written += objects[hit].size() + 1;
    reached += hits[hit].size() + 1;
  }
  std::size_t longest = 0;
  for (const std::string& hit : hits) longest = std::max(longest, hit.size() + 1);
  constexpr std::size_t kBlocksHeld = 1 + 2 * 4;
  reached += kBlocksHeld * ((std::size_t{1} << 20) + longest);
  ASSERT_LT(reached, lines.out.size()) << "the run could end before the signal";

  child.SendSignal(SIGINT);
  const ProcessResult result = child.Finish(std::chrono::minutes(2));
  ASSERT_FALSE(result.timedOut) << "the run did not stop";
  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.exitCode, 130);
  // The objects of the hits applied, in the complete run's order.
  const std::vector<std::string> shown = Lines(result.out);
  ASSERT_FALSE(shown.empty());
  ASSERT_LT(shown.size(), objects.size());
  EXPECT_TRUE(std::equal(shown.begin(), shown.end(), objects.begin()))
      << "the objects are not those the complete run begins with";
  EXPECT_EQ(Lines(ParsedJson(result.out)).size(), shown.size());
  EXPECT_TRUE(result.err.starts_with(kInterruption + "\nsign combinations: 65536\n")) << result.err;
}

}  // namespace
}  // namespace morvane::test
