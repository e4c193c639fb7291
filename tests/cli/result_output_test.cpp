// SPDX-License-Identifier: MIT
#include "cli/result_output.hpp"

#include "search/decided_hit.hpp"
#include "search/search_run.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace morvane {
namespace {

const std::string kHeader = "4 ? 3 ? 2 ? 1 = 10 Поехали! ";
// Row 4..1 with one pair, sign code 0: (4 + 3 + 2 + 1) = 10.
const DecidedHit kSuperfluousHit = [] {
  Placement placement{1, {{{0, 3}}}};
  return DecidedHit::Of(0, &placement, false, 0, 10);
}();
const std::string kSuperfluous = "  1() : (4  +  3   +  2  + 1) = 10";
// Sign code 44, "*", "/" and "+": 4 * (3 / 2 + 1) = 10.
const DecidedHit kEssentialHit = [] {
  Placement placement{1, {{{1, 3}}}};
  return DecidedHit::Of(44, &placement, false, 0, 10);
}();
const std::string kEssential = "  1() :  4  * (3   /  2  + 1) = 10";

// What the run hands on: a line of the result list, or a pass's hits. Lines
// go as they are; hits as their lines or as decided, as the view takes them.
struct Handed {
  std::string line;
  std::vector<DecidedHit> hits;
};

Handed Line(std::string line) { return {std::move(line), {}}; }

// Feeds the lines to an output of these views and reads what it wrote.
struct Written {
  std::string out;
  std::string notes;
  std::string counters;
};

// A pass's decided hits, viewed as on the pass's thread or left to the
// output's writers, then taken in order.
void TakeDecided(ResultOutput& output, std::vector<DecidedHit> hits, bool viewOnPass = true) {
  PassOutcome pass;
  pass.decided = std::move(hits);
  if (viewOnPass) output.ViewOnPassThread(pass);
  output.TakeDecided(pass);
}

// Hands everything to an output of the command line's view and reads what
// it wrote. Decided hits are viewed on their pass's thread and by the
// writers in turns, as a run whose split ranges fall back to single passes
// hands them.
Written Feed(const CommandLine& commandLine, const std::vector<Handed>& handed) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  if (!file) throw std::runtime_error("no temporary file");
  ResultOutput output(commandLine, file.get());
  bool viewOnPass = false;
  for (const Handed& h : handed) {
    if (h.hits.empty()) {
      output.Take(h.line);
    } else if (output.TakesDecided()) {
      TakeDecided(output, h.hits, viewOnPass);
      viewOnPass = !viewOnPass;
    } else {
      output.TakeHits(h.line);
    }
  }
  output.Flush();
  std::rewind(file.get());
  Written written;
  for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get()))
    written.out += static_cast<char>(c);
  written.notes = output.Notes();
  written.counters = output.CounterLines();
  return written;
}

// A pass's hits, both ways.
Handed Hits(const std::vector<std::pair<std::string, DecidedHit>>& hits) {
  Handed handed;
  for (const auto& [line, hit] : hits) {
    handed.line += line + "\n";
    handed.hits.push_back(hit);
  }
  return handed;
}

CommandLine Row4OnePair() {
  CommandLine commandLine;
  commandLine.rowItem = 6;
  commandLine.target = {10, 1};
  commandLine.options.onePair = true;
  commandLine.threads = 4;  // enough to view hits on their passes' threads
  return commandLine;
}

TEST(ResultOutput, LinesPassThroughAsTheyAre) {
  const Written written =
      Feed(Row4OnePair(),
           {Line(kHeader), Hits({{kSuperfluous, kSuperfluousHit}}), Line(kInterruptionLine)});
  EXPECT_EQ(written.out, kHeader + "\n" + kSuperfluous + "\n" + kInterruptionLine + "\n");
  EXPECT_EQ(written.notes, "");
  EXPECT_EQ(written.counters, "");
}

TEST(ResultOutput, ViewsLeaveOutTheHeaderAndTheClosingLineAndNoteAnInterruption) {
  CommandLine commandLine = Row4OnePair();
  commandLine.format = OutputFormat::Expressions;
  const Handed hit = Hits({{kEssential, kEssentialHit}});
  const Written complete = Feed(commandLine, {Line(kHeader), hit, Line(kClosingLine)});
  EXPECT_EQ(complete.out, "4*(3/2+1) = 10\n");
  EXPECT_EQ(complete.notes, "");

  const Written interrupted = Feed(commandLine, {Line(kHeader), hit, Line(kInterruptionLine)});
  EXPECT_EQ(interrupted.out, "4*(3/2+1) = 10\n");
  EXPECT_EQ(interrupted.notes, std::string(kInterruptionLine) + "\n");
}

// Hits the views take decided are written in the run's order, each view of
// the same hits as it shows them, the header and last line in their place.
TEST(ResultOutput, DecidedHitsAreWrittenInTheirOrder) {
  struct ViewCase {
    const char* name;
    OutputFormat format;
    bool essentialBrackets;
    std::string out;
    std::string counters;
  };
  const std::string leftOut = "hits left out: one pair 2, two pairs 0, three pairs 0\n";
  const std::string json = R"j({"expression":"(4+3+2+1)","value":10,"pairs":1,"factorials":0})j"
                           "\n"
                           R"j({"expression":"4*(3/2+1)","value":10,"pairs":1,"factorials":0})j"
                           "\n";
  const ViewCase cases[] = {
      {"essential lines", OutputFormat::Lines, true,
       kHeader + "\n" + kEssential + "\n" + kEssential + "\n" + kClosingLine + "\n", leftOut},
      {"json", OutputFormat::Json, false, json + json, ""},
      {"essential expressions", OutputFormat::Expressions, true, "4*(3/2+1) = 10\n4*(3/2+1) = 10\n",
       leftOut}};
  const std::vector<Handed> handed = {
      Line(kHeader), Hits({{kSuperfluous, kSuperfluousHit}, {kEssential, kEssentialHit}}),
      Hits({{kSuperfluous, kSuperfluousHit}}), Hits({{kEssential, kEssentialHit}}),
      Line(kClosingLine)};
  for (const ViewCase& c : cases) {
    CommandLine commandLine = Row4OnePair();
    commandLine.format = c.format;
    commandLine.essentialBrackets = c.essentialBrackets;
    const Written written = Feed(commandLine, handed);
    EXPECT_EQ(written.out, c.out) << c.name;
    EXPECT_EQ(written.counters, c.counters) << c.name;
  }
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
  PassCounts counts;
  counts.LeaveOut(CountedKindOf(1, false), 1);
  counts.Add(CountedKindOf(1, false), 10);
  for (const char* last : {kClosingLine, kInterruptionLine}) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    ASSERT_TRUE(file);
    ResultOutput output(commandLine, file.get());
    output.Take(kHeader);
    output.TakeCounts(counts);
    const long before = std::ftell(file.get());
    output.Take(last);
    output.Flush();
    EXPECT_EQ(before, 0) << "the table before the run ended";
    std::string out(static_cast<std::size_t>(std::ftell(file.get())), '\0');
    std::rewind(file.get());
    ASSERT_EQ(std::fread(out.data(), 1, out.size(), file.get()), out.size());
    EXPECT_EQ(out, table) << last;
    EXPECT_EQ(output.CounterLines(), "hits left out: one pair 1, two pairs 0, three pairs 0\n");
  }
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
    if (output.TakesDecided())
      TakeDecided(output, {kEssentialHit});
    else
      output.TakeHits(kEssential + "\n");
    output.Take(kClosingLine);
    errno = ENOENT;
    output.Flush();
    EXPECT_EQ(output.WriteError(), EPIPE);
  }
  std::signal(SIGPIPE, previous);
}

// A reader of a pipe sees the lines a few dozen times a second at most, and
// at once when the bar is about to be drawn.
TEST(ResultOutput, FlushesByTimeNotByPass) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fdopen(ends[1], "w"), &std::fclose);
  ASSERT_TRUE(file);
  const auto received = [&ends] {
    std::string text(4096, '\0');
    const ssize_t size = read(ends[0], text.data(), text.size());
    text.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return text;
  };
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  ResultOutput output(Row4OnePair(), file.get(), {}, [&now] { return now; });
  const std::string line = kEssential + "\n";

  output.Take(kHeader);
  output.EndOfPass();
  EXPECT_EQ(received(), kHeader + "\n") << "the first lines at once";
  output.TakeHits(line);
  now += ResultOutput::kFlushInterval / 2;
  output.EndOfPass();
  EXPECT_EQ(received(), "") << "a pass soon after waits";
  output.TakeHits(line);
  now += ResultOutput::kFlushInterval / 2;
  output.EndOfPass();
  EXPECT_EQ(received(), line + line) << "once the interval has passed";
  output.TakeHits(line);
  output.EndOfPass(true);
  EXPECT_EQ(received(), line) << "asked for at once";
  close(ends[0]);
}

}  // namespace
}  // namespace morvane
