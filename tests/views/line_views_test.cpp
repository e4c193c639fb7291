// SPDX-License-Identifier: MIT
#include "tests/support/line_views.hpp"

#include "search/expression_templates.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace morvane {
namespace {

// Two hits of the same kind and value between a heading and a closing line. Only the first has
// superfluous brackets, since a sum added to a sum needs none.
const std::string kBlock =
    "4 ? 3 ? 2 ? 1 = 10 Поехали! \n"
    " !&2() : (4  +  3 ) + (2  + 1) = (4  +  3 ) + (2  + 1) = 10\n"
    " !&2() : (4! +  3!) / (2  + 1) = (24 +  6) / (2  + 1) = 10\n"
    "Поиск решений завершён.\n";

ViewedLines View(const ViewChoice& choice, const std::string& block = kBlock) {
  ViewedLines viewed;
  ViewLines(block, choice, ArrangementReader(RowItemStartingAt(4)), viewed);
  return viewed;
}

// The heading and closing line appear in the lines format only. The filter drops the first hit,
// and without it both are written.
TEST(LineViews, EachFormatOfTheSameBlock) {
  EXPECT_EQ(View({OutputFormat::Lines, true, false}).text,
            "4 ? 3 ? 2 ? 1 = 10 Поехали! \n"
            " !&2() : (4! +  3!) / (2  + 1) = (24 +  6) / (2  + 1) = 10\n"
            "Поиск решений завершён.\n");
  EXPECT_EQ(View({OutputFormat::Expressions, false, false}).text,
            "(4+3)+(2+1) = 10\n(4!+3!)/(2+1) = 10\n");
  EXPECT_EQ(View({OutputFormat::Json, true, false}).text,
            R"j({"expression":"(4!+3!)/(2+1)","value":10,"pairs":2,"factorials":2})j"
            "\n");
}

// leftOut is indexed by the number of pairs, so the dropped hit counts at index 2. The tally holds
// only the hit that passed the filter.
TEST(LineViews, CountsWhatTheFilterLeavesOutAndWhatTheTallyKeeps) {
  const ViewedLines viewed = View({OutputFormat::Lines, true, true});
  EXPECT_EQ(viewed.text, "");
  EXPECT_EQ(viewed.leftOut, (std::array<std::int64_t, 4>{0, 0, 1, 0}));
  EXPECT_EQ(viewed.tallied, (std::vector<std::pair<LineKind, std::int64_t>>{{{2, true}, 10}}));
}

// The prefix promises two pairs but the row has one, and the view throws instead of skipping the
// line.
TEST(LineViews, AnUnreadableHitLineIsAnError) {
  EXPECT_THROW(
      View({OutputFormat::Expressions, false, false}, " 2() : (4  +  3 ) +  2  + 1  = 10\n"),
      std::runtime_error);
}

}  // namespace
}  // namespace morvane
