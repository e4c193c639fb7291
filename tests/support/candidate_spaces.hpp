// SPDX-License-Identifier: MIT
#pragma once

#include "search/expression_templates.hpp"
#include "search/run_settings.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::test_support {

// The candidate spaces on which the engines are compared candidate by
// candidate: every row from 7..1 down to 4..1, every set of boxes, and these
// windows.
struct Window {
  const char* name;
  std::int64_t year;
  std::int64_t tolerance;
};

// Year 0 exactly; a range reaching below zero; one in which a large share of
// candidates are hits, too many whole numbers to look each up; a small year;
// a few whole numbers.
inline constexpr Window kComparedWindows[] = {{"Zero", 0, 0},
                                              {"Five20", 5, 20},
                                              {"Y2020pm2020", 2020, 2020},
                                              {"Ten", 10, 0},
                                              {"Hundred3", 100, 3}};

// The option boxes of bits 0 to 3: one pair, two pairs, three pairs, factorials.
inline OptionBoxes BoxesOf(int bits) {
  return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

inline std::string BoxesName(const OptionBoxes& boxes) {
  std::string name;
  if (boxes.onePair) name += "OnePair";
  if (boxes.twoPairs) name += "TwoPairs";
  if (boxes.threePairs) name += "ThreePairs";
  if (boxes.factorials) name += "Factorials";
  return name.empty() ? "NoBox" : name;
}

struct CandidateSpace {
  int item;   // of the row list
  int boxes;  // bits for BoxesOf
  Window window;

  RunSettings Run() const {
    return MakeRunSettings(item, window.year, window.tolerance, BoxesOf(boxes));
  }
  // "Row7_OnePairFactorials_Zero"
  std::string Name() const {
    return "Row" + std::to_string(10 - item) + "_" + BoxesName(BoxesOf(boxes)) + "_" + window.name;
  }
};

inline std::vector<CandidateSpace> ComparedSpaces() {
  std::vector<CandidateSpace> spaces;
  for (int item = 3; item < kRowItemCount; ++item) {  // rows 7..1 down to 4..1
    for (int boxes = 0; boxes < 16; ++boxes) {
      for (const Window& window : kComparedWindows) spaces.push_back({item, boxes, window});
    }
  }
  return spaces;
}

}  // namespace morvane::test_support
