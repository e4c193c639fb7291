// SPDX-License-Identifier: MIT
#include "web/web_view.hpp"

#include "views/arrangement_reader.hpp"

namespace morvane {
namespace {

// A page has no files to spill a wide tally into: it keeps it in memory.
constexpr std::size_t kPageTallyMemory = std::size_t{512} << 20;

// The window of the run's hits, as the run forms it for an exact target.
ValueRange HitWindow(int rowItem, std::int64_t year, std::int64_t tolerance,
                     const OptionBoxes& options) {
  RunSettings run = MakeRunSettings(rowItem, year, tolerance, options);
  run.wholeRange = kFullWholeRange;
  return run.plainPass ? run.UpperRange() : run.LowerRange();
}

}  // namespace

WebView::WebView(int rowItem, std::int64_t year, std::int64_t tolerance, const OptionBoxes& options,
                 const ViewChoice& choice)
    : choice_(choice), reader_(rowItem) {
  if (choice_.tally) tally_.emplace(HitWindow(rowItem, year, tolerance, options), kPageTallyMemory);
}

void WebView::Take(std::string_view lines) {
  viewed_.text.clear();
  viewed_.tallied.clear();
  viewed_.leftOut = {};
  ViewLines(lines, choice_, reader_, viewed_);
  for (std::size_t pairs = 0; pairs < viewed_.leftOut.size(); ++pairs)
    leftOut_[pairs] += viewed_.leftOut[pairs];
  for (const auto& [kind, value] : viewed_.tallied) tally_->Add(kind, value);
  ends_.clear();
  for (std::size_t i = 0; i < viewed_.text.size(); ++i) {
    if (viewed_.text[i] == '\n') ends_.push_back(static_cast<std::uint32_t>(i + 1));
  }
}

void WebView::TakeTallied(const std::uint8_t* kinds, const std::int64_t* values,
                          std::size_t count) {
  if (!tally_) return;
  for (std::size_t i = 0; i < count; ++i)
    tally_->Add(LineKind{kinds[i] / 2, (kinds[i] & 1) != 0}, values[i]);
}

std::string WebView::TallyText() {
  std::string text;
  if (tally_) tally_->Write([&text](std::string_view piece) { text.append(piece); });
  return text;
}

}  // namespace morvane
