// SPDX-License-Identifier: MIT
// The window program run as a user starts it, where no window can be opened.

#include "child_process.hpp"
#include "tests/support/environment_variable.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace morvane::test {
namespace {

// Each case sets the environment variables that steer the choice of display, starts the program as
// a child process and compares its exit code and both output streams. The test body is shared, so
// another way of failing needs only another entry in the list at the end.
const std::string kProgram = MORVANE_NY_EXE;
const std::string kAdvice =
    "morvane-search runs the same search in a terminal; see morvane-search --help.\n";

// An empty optional leaves the variable unset, which differs from setting it to an empty string.
struct NoWindowCase {
  std::string name;
  std::optional<std::string> display;
  std::optional<std::string> platform;
  std::string reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NoWindowCase.
void PrintTo(const NoWindowCase& c, std::ostream* os) { *os << c.name; }

class NoWindowTest : public ::testing::TestWithParam<NoWindowCase> {};

TEST_P(NoWindowTest, SaysWhyInItsOwnWordsAndExitsWithOne) {
  const NoWindowCase& c = GetParam();
  const EnvironmentVariable display("DISPLAY", c.display);
  // Unset in every case, or a Wayland session on the test machine could still offer a display.
  const EnvironmentVariable wayland("WAYLAND_DISPLAY", std::nullopt);
  const EnvironmentVariable platform("QT_QPA_PLATFORM", c.platform);
  const ProcessResult result = RunProgram(kProgram, {}, std::chrono::minutes(1));
  // Qt by itself aborts when no platform plugin starts; a child ended by a signal has no exit code
  // to compare.
  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal << ": " << result.err;
  EXPECT_EQ(result.exitCode, 1);
  // Compares the whole error stream, so one extra line from Qt fails the case.
  EXPECT_EQ(result.err, "morvane-ny: cannot open a window: " + c.reason + "\n" + kAdvice);
  EXPECT_EQ(result.out, "");
}

// Case names become test name suffixes, as in
// Start/NoWindowTest.SaysWhyInItsOwnWordsAndExitsWithOne/NoDisplaySet, so they must be unique and
// hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Start, NoWindowTest,
    ::testing::Values(
        NoWindowCase{"NoDisplaySet", std::nullopt, std::nullopt,
                     "no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
        // No X server listens on display 987 of this machine.
        NoWindowCase{"DisplayOutOfReach", ":987", std::nullopt,
                     "the display \":987\" cannot be reached"},
        NoWindowCase{"UnknownWindowSystem", std::nullopt, "nosuch",
                     "the window system \"nosuch\" named by QT_QPA_PLATFORM cannot be started"}),
    [](const ::testing::TestParamInfo<NoWindowCase>& info) { return info.param.name; });

}  // namespace
}  // namespace morvane::test
