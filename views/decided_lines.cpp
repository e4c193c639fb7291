// SPDX-License-Identifier: MIT
#include "views/decided_lines.hpp"

#include "search/hit_line_kind.hpp"
#include "search/pass_text.hpp"

namespace morvane {

// Writes each hit through a line writer that is rebuilt, with the row it refers to, only when the
// sign code changes. Hits grouped by sign code therefore share one writer.
void DecidedLineWriter::Append(const DecidedHit& hit, std::string& out) {
  if (!writer_ || hit.signCode != signCode_) {
    writer_.reset();  // it refers to the row
    const PassText text = MakePassText(run_, hit.signCode);
    row_.emplace(ReadPassRow(text));
    writer_.emplace(run_, text, *row_);
    signCode_ = hit.signCode;
  }
  const Placement placement = hit.placement();
  // Placed anew for each hit, since the writer outlives the placement; null stands for no
  // brackets.
  writer_->Place(placement.count == 0 ? nullptr : &placement);
  const HitLineWriter::Hit written{hit.mask, hit.value};
  line_.clear();
  writer_->Write(LineKindOf(hit.pairs(), hit.factorialBox()), {&written, 1}, line_);
  out.append(line_.Text());
}

}  // namespace morvane
