// SPDX-License-Identifier: MIT
#pragma once

#include "search/decided_hit.hpp"
#include "search/run_settings.hpp"
#include "views/hit_views.hpp"
#include "views/value_tally.hpp"
#include "views/view_choice.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// What a wide tally keeps in the module's memory; past it, its sorted runs
// go to files in the engine's file system, which is memory too, outside the
// module's.
inline constexpr std::size_t kPageTallyMemory = std::size_t{512} << 20;

// A view of a run's hits as the terminal shows it with the same options,
// made by the same views (views/) from the hits as the engine decided them,
// so the page's bytes are the terminal's.
class WebView {
 public:
  // Throws std::out_of_range for an item outside the row list.
  WebView(int rowItem, std::int64_t year, std::int64_t tolerance, const OptionBoxes& options,
          const ViewChoice& choice, std::size_t tallyMemory = kPageTallyMemory);

  // The next hits of the run, in its order: their view is the text that
  // ViewedText holds until the next call; a tally counts them.
  void Take(std::span<const DecidedHit> hits);
  // The same, packed as PackHits packs them for this run's year. Throws
  // PackedHitsRefused for bytes that are no such block.
  void TakePacked(std::span<const std::byte> packed);
  // The next lines of the run that are no hit lines (the header, the closing
  // or the interruption line), each ended by '\n': the lines view shows them
  // as they are, the others leave them out.
  void TakeLines(std::string_view lines);

  const std::string& ViewedText() const { return viewed_.text; }
  // Where each line of ViewedText ends, as WebUnit::ends.
  const std::vector<std::uint32_t>& ViewedEnds() const { return ends_; }
  // Hits left out by the essential brackets so far, by the number of pairs.
  std::int64_t LeftOut(int pairs) const { return leftOut_[static_cast<std::size_t>(pairs)]; }
  // The tally's table so far; empty for any other view.
  std::string TallyText();

 private:
  void TakeViewed();

  const ViewChoice choice_;
  RunSettings run_;
  std::optional<ValueTally> tally_;
  ViewedLines viewed_;
  std::vector<std::uint32_t> ends_;
  std::int64_t leftOut_[4] = {};
  std::vector<DecidedHit> unpacked_;  // reused from block to block
};

}  // namespace morvane
