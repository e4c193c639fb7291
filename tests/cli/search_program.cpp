// SPDX-License-Identifier: MIT
#include "search_program.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvane::test {

// Runs the search program for the tests and takes its output apart: a text into lines, the lines
// of a complete run into its hits, and a hit line into its value. A newline at the end of the text
// adds no empty line, but an empty line in the middle is kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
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

std::vector<std::string> HitLines(const std::vector<std::string>& lines) {
  // With fewer than two lines, begin() + 1 and end() - 1 would not form a valid range.
  if (lines.size() < 2) return {};
  return {lines.begin() + 1, lines.end() - 1};
}

std::int64_t LineValue(const std::string& line) {
  // Searched from the end, because a factorial line has an earlier " = " between its two
  // expressions.
  const std::size_t equals = line.rfind(" = ");
  if (equals == std::string::npos) throw std::runtime_error("no value in: " + line);
  return std::stoll(line.substr(equals + 3));
}

}  // namespace morvane::test
