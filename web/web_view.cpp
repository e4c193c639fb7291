// SPDX-License-Identifier: MIT
#include "web/web_view.hpp"

#include "views/packed_hits.hpp"

namespace morvane {

WebView::WebView(int rowItem, std::int64_t year, std::int64_t tolerance, const OptionBoxes& options,
                 const ViewChoice& choice, std::size_t tallyMemory)
    : choice_(choice), run_(MakeRunSettings(rowItem, year, tolerance, options)) {
  // The window of the run's hits, as the run forms it for an exact target.
  run_.wholeRange = kFullWholeRange;
  // Without a tally choice tally_ stays empty, and TallyText then returns an empty string.
  if (choice_.tally)
    tally_.emplace(run_.plainPass ? run_.UpperRange() : run_.LowerRange(), tallyMemory);
}

void WebView::Take(std::span<const DecidedHit> hits) {
  viewed_.text.clear();
  viewed_.tallied.clear();
  viewed_.leftOut = {};
  ViewDecided(hits, choice_, run_, viewed_);
  TakeViewed();
}

void WebView::TakePacked(std::span<const std::byte> packed) {
  UnpackHits(packed, run_.targetYear, unpacked_);
  Take(unpacked_);
}

void WebView::TakeLines(std::string_view lines) {
  viewed_.text.clear();
  // No hits are viewed here, so what the last block left must go: TakeViewed would add its tallied
  // values and left-out counts a second time.
  viewed_.tallied.clear();
  viewed_.leftOut = {};
  // Any other format, or a tally, leaves the text empty, and so ends_ too.
  if (choice_.format == OutputFormat::Lines && !choice_.tally) viewed_.text = lines;
  TakeViewed();
}

// Shared last step of Take and TakeLines: adds the block's counts to the running totals, then
// indexes its text.
void WebView::TakeViewed() {
  for (std::size_t pairs = 0; pairs < viewed_.leftOut.size(); ++pairs)
    leftOut_[pairs] += viewed_.leftOut[pairs];
  for (const auto& [kind, value] : viewed_.tallied) tally_->Add(kind, value);
  ends_.clear();
  for (std::size_t i = 0; i < viewed_.text.size(); ++i) {
    // One past the '\n', so an end is also the next line's start: "ab\ncd\n" gives 3 and 6.
    if (viewed_.text[i] == '\n') ends_.push_back(static_cast<std::uint32_t>(i + 1));
  }
}

std::string WebView::TallyText() {
  std::string text;
  if (tally_) tally_->Write([&text](std::string_view piece) { text.append(piece); });
  return text;
}

}  // namespace morvane
