// SPDX-License-Identifier: MIT
#include "cli/result_output.hpp"

#include "search/search_run.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace morvane {
namespace {

const std::string kHeader = "4 ? 3 ? 2 ? 1 = 10 Поехали! ";
const std::string kSuperfluous = "  1() : (4  +  3   +  2  + 1) = 10";
const std::string kEssential = "  1() :  4  * (3   /  2  + 1) = 10";

// Feeds the lines to an output of these views and reads what it wrote.
struct Written {
  std::string out;
  std::string notes;
  std::string counters;
};

// With hitsInBlocks, the lines between the first and the last go as blocks
// of two, as a pass's hits go.
Written Feed(const CommandLine& commandLine, const std::vector<std::string>& lines,
             bool hitsInBlocks = false) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  if (!file) throw std::runtime_error("no temporary file");
  ResultOutput output(commandLine, file.get());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!hitsInBlocks || i == 0 || i + 1 == lines.size()) {
      output.Take(lines[i]);
      continue;
    }
    std::string block = lines[i] + "\n";
    if (i + 2 < lines.size()) block += lines[++i] + "\n";
    output.TakeHits(block);
  }
  std::rewind(file.get());
  Written written;
  for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get()))
    written.out += static_cast<char>(c);
  written.notes = output.Notes();
  written.counters = output.CounterLines();
  return written;
}

CommandLine Row4OnePair() {
  CommandLine commandLine;
  commandLine.rowItem = 6;
  commandLine.target = {10, 1};
  commandLine.options.onePair = true;
  return commandLine;
}

TEST(ResultOutput, LinesPassThroughAsTheyAre) {
  const Written written = Feed(Row4OnePair(), {kHeader, kSuperfluous, kInterruptionLine});
  EXPECT_EQ(written.out, kHeader + "\n" + kSuperfluous + "\n" + kInterruptionLine + "\n");
  EXPECT_EQ(written.notes, "");
  EXPECT_EQ(written.counters, "");
}

TEST(ResultOutput, ViewsLeaveOutTheHeaderAndTheClosingLineAndNoteAnInterruption) {
  CommandLine commandLine = Row4OnePair();
  commandLine.format = OutputFormat::Expressions;
  const Written complete = Feed(commandLine, {kHeader, kEssential, kClosingLine});
  EXPECT_EQ(complete.out, "4*(3/2+1) = 10\n");
  EXPECT_EQ(complete.notes, "");

  const Written interrupted = Feed(commandLine, {kHeader, kEssential, kInterruptionLine});
  EXPECT_EQ(interrupted.out, "4*(3/2+1) = 10\n");
  EXPECT_EQ(interrupted.notes, std::string(kInterruptionLine) + "\n");
}

TEST(ResultOutput, TallyIsWrittenWhenTheRunEndsEitherWay) {
  CommandLine commandLine = Row4OnePair();
  commandLine.tally = true;
  commandLine.essentialBrackets = true;
  const std::string table =
      "value\tsigns only\tfactorials only\tone pair\tone pair with factorials\ttwo pairs\t"
      "two pairs with factorials\tthree pairs\tthree pairs with factorials\ttotal\n"
      "9\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"
      "10\t0\t0\t1\t0\t0\t0\t0\t0\t1\n";
  for (const char* last : {kClosingLine, kInterruptionLine}) {
    const Written written = Feed(commandLine, {kHeader, kSuperfluous, kEssential, last});
    EXPECT_EQ(written.out, table) << last;
    EXPECT_EQ(written.counters, "hits left out: one pair 1, two pairs 0, three pairs 0\n");
  }
  // A run that failed ends with neither line: no table.
  EXPECT_EQ(Feed(commandLine, {kHeader, kEssential}).out, "");
}

// Each view of the same hits, taken as a pass's blocks or one by one.
TEST(ResultOutput, HitsInBlocksAreViewedAsTheirLinesOneByOne) {
  struct ViewCase {
    const char* name;
    OutputFormat format;
    bool essentialBrackets;
    bool tally;
  };
  const ViewCase cases[] = {{"lines", OutputFormat::Lines, false, false},
                            {"tally", OutputFormat::Lines, false, true},
                            {"essential tally", OutputFormat::Lines, true, true},
                            {"json", OutputFormat::Json, false, false},
                            {"essential expressions", OutputFormat::Expressions, true, false}};
  const std::vector<std::string> lines = {kHeader,      kSuperfluous, kEssential,
                                          kSuperfluous, kEssential,   kClosingLine};
  for (const ViewCase& c : cases) {
    CommandLine commandLine = Row4OnePair();
    commandLine.format = c.format;
    commandLine.essentialBrackets = c.essentialBrackets;
    commandLine.tally = c.tally;
    const Written oneByOne = Feed(commandLine, lines);
    const Written inBlocks = Feed(commandLine, lines, true);
    EXPECT_FALSE(oneByOne.out.empty()) << c.name;
    EXPECT_EQ(inBlocks.out, oneByOne.out) << c.name;
    EXPECT_EQ(inBlocks.counters, oneByOne.counters) << c.name;
  }
}

TEST(ResultOutput, AHitLineWithoutAnArrangementIsAnErrorByTheEndOfTheRun) {
  CommandLine commandLine = Row4OnePair();
  commandLine.format = OutputFormat::Json;
  EXPECT_THROW(Feed(commandLine, {kHeader, "  1() : (4  +  3 ) + (2  + 1) = 10", kClosingLine}),
               std::runtime_error);
  commandLine.format = OutputFormat::Lines;
  commandLine.tally = true;
  EXPECT_THROW(Feed(commandLine, {"  1() : (4  +  3 ) +  2  + 1  = ten"}), std::runtime_error);
  EXPECT_THROW(
      Feed(commandLine, {kHeader, "  1() : (4  +  3 ) +  2  + 1  = ten", kClosingLine}, true),
      std::runtime_error);
}

// The error of a write is read where the write failed: errno changes with
// later calls, and belongs to the thread that made them.
TEST(ResultOutput, KeepsTheErrorOfTheFirstFailedWrite) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fdopen(ends[1], "w"), &std::fclose);
  ASSERT_TRUE(file);
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  for (const OutputFormat format : {OutputFormat::Lines, OutputFormat::Json}) {
    CommandLine commandLine = Row4OnePair();
    commandLine.format = format;
    ResultOutput output(commandLine, file.get());
    output.Take(kHeader);
    output.Take(kEssential);
    output.Take(kClosingLine);
    errno = ENOENT;
    output.Flush();
    EXPECT_EQ(output.WriteError(), EPIPE);
  }
  std::signal(SIGPIPE, previous);
}

}  // namespace
}  // namespace morvane
