// SPDX-License-Identifier: MIT
#pragma once

#include "child_process.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane::test {

inline const std::string kProgram = MORVANE_SEARCH_EXE;
inline const std::string kClosing = "Поиск решений завершён.";
inline const std::string kInterruption = "Процесс поиска решений прерван.";

// What the program's standard output buffer holds at most: with the pipe,
// what it can write while its reader takes nothing.
inline constexpr std::size_t kOutputBufferBound = 1 << 16;

// The lines of a text; an unterminated last line shows up as itself.
std::vector<std::string> Lines(const std::string& text);

// morvane-search run to its end; a run that does not end fails the test.
ProcessResult RunSearchProgram(const std::vector<std::string>& args);

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more);

// The result lines between the header and the closing line of a complete run.
std::vector<std::string> HitLines(const std::vector<std::string>& lines);

// The value a result line ends with.
std::int64_t LineValue(const std::string& line);

}  // namespace morvane::test
