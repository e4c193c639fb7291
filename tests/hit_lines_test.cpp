// SPDX-License-Identifier: MIT
// A pass's result lines as one block: written in place or appended, read
// back line by line.

#include "search/hit_lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace morvane {
namespace {

// Lines from empty to longer than the block's first storage, so that it
// grows many times while lines are written.
std::vector<HitLine> SomeLines() {
  std::vector<HitLine> lines;
  for (int i = 0; i < 60; ++i) {
    lines.push_back({std::string(static_cast<std::size_t>(i * i), static_cast<char>('a' + i % 26)),
                     static_cast<std::uint8_t>(i % 16)});
  }
  return lines;
}

TEST(HitLinesTest, ReadsBackWhatWasWrittenInPlaceOrAppended) {
  const std::vector<HitLine> expected = SomeLines();
  HitLines block;
  std::string text;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const HitLine& line = expected[i];
    if (i % 2 == 0) {
      block.Append(line.text, line.kinds);
    } else {
      // The room may be scribbled on past the line's end.
      const std::size_t most = line.text.size() + 100;
      char* room = block.LineRoom(most);
      std::memset(room, '?', most);
      std::memcpy(room, line.text.data(), line.text.size());
      block.EndLine(room + line.text.size(), line.kinds);
    }
    text += line.text + '\n';
  }

  EXPECT_EQ(block.Text(), text);
  ASSERT_EQ(block.size(), expected.size());
  std::size_t i = 0;
  for (const HitLineView line : block) {
    EXPECT_EQ(line.text, expected[i].text) << i;
    EXPECT_EQ(line.kinds, expected[i].kinds) << i;
    EXPECT_EQ(block[i], expected[i]) << i;
    ++i;
  }
  EXPECT_EQ(i, expected.size());
  // Kinds i % 16 of 60 lines: 4 lines of kinds 0..11, 3 of kinds 12..15.
  std::array<std::uint32_t, 16> ofKinds;
  ofKinds.fill(4);
  std::fill(ofKinds.begin() + 12, ofKinds.end(), 3);
  EXPECT_EQ(block.LinesOfKinds(), ofKinds);

  const HitLines copy = block;
  EXPECT_EQ(copy.LinesOfKinds(), ofKinds);
  EXPECT_EQ(copy, block);
  HitLines other;
  for (const HitLine& line : expected) other.Append(line.text, line.kinds == 0 ? 1 : line.kinds);
  EXPECT_EQ(other.Text(), block.Text());
  EXPECT_FALSE(other == block) << "same text, other counters";

  other.clear();
  other.Append("x", kFactorialHit);
  std::array<std::uint32_t, 16> oneFactorial{};
  oneFactorial[kFactorialHit] = 1;
  EXPECT_EQ(other.LinesOfKinds(), oneFactorial) << "cleared, then one line";

  // Grown past its first storage, shrunk, then written again.
  HitLines shrunk = block;
  shrunk.ClearAndShrink();
  EXPECT_TRUE(shrunk.empty());
  EXPECT_EQ(shrunk.LinesOfKinds(), (std::array<std::uint32_t, 16>{}));
  for (const HitLine& line : expected) shrunk.Append(line.text, line.kinds);
  EXPECT_EQ(shrunk, block);
}

}  // namespace
}  // namespace morvane
