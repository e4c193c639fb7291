// SPDX-License-Identifier: MIT
#pragma once

#include "search/run_settings.hpp"
#include "views/arrangement_reader.hpp"
#include "views/line_views.hpp"
#include "views/value_tally.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// A view of a run's lines as the terminal shows it with the same options:
// the views read each hit back from its line, in cli/, so the page's bytes
// are the terminal's.
class WebView {
 public:
  // Throws std::out_of_range for an item outside the row list.
  WebView(int rowItem, std::int64_t year, std::int64_t tolerance, const OptionBoxes& options,
          const ViewChoice& choice);

  // The next lines of the run, each ended by '\n': their view is the text
  // that ViewedText holds until the next call; a tally counts them.
  void Take(std::string_view lines);
  // Hits the run has counted already, by kind (LineKind::Index) and value:
  // how a tally of every hit is kept when the lines are not.
  void TakeTallied(const std::uint8_t* kinds, const std::int64_t* values, std::size_t count);

  const std::string& ViewedText() const { return viewed_.text; }
  // Where each line of ViewedText ends, as WebUnit::ends.
  const std::vector<std::uint32_t>& ViewedEnds() const { return ends_; }
  // Hits left out by the essential brackets so far, by the number of pairs.
  std::int64_t LeftOut(int pairs) const { return leftOut_[static_cast<std::size_t>(pairs)]; }
  // The tally's table so far; empty for any other view.
  std::string TallyText();

 private:
  const ViewChoice choice_;
  const ArrangementReader reader_;
  std::optional<ValueTally> tally_;
  ViewedLines viewed_;
  std::vector<std::uint32_t> ends_;
  std::int64_t leftOut_[4] = {};
};

}  // namespace morvane
