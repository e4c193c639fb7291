// SPDX-License-Identifier: MIT
#include "search/split/range_lines.hpp"

#include "search/hit_line_kind.hpp"
#include "search/hit_line_writer.hpp"
#include "search/pass_row.hpp"
#include "search/pass_text.hpp"

#include <optional>

namespace morvane {

void WriteRangeLines(const RunSettings& run, const HitKeyLayout& layout,
                     std::uint32_t firstSignCode, std::span<const HitKey> sorted,
                     std::span<PassOutcome> passes) {
  // The pass text, row and writer of the sign code under way; the writer
  // places the brackets anew when the placement changes.
  std::optional<PassText> text;
  std::optional<PassRow> row;
  std::optional<HitLineWriter> writer;
  std::uint32_t signCode = 0;
  std::uint64_t placed = 0;  // the order's bits above the mask
  const std::uint64_t maskBits = (std::uint64_t{1} << layout.maskBits()) - 1;
  for (const HitKey& hit : sorted) {
    const std::uint32_t code = layout.SignCodeOf(hit.order);
    if (!writer || code != signCode) {
      writer.reset();
      text.emplace(MakePassText(run, code));
      row.emplace(ReadPassRow(*text));
      writer.emplace(run, *text, *row);
      signCode = code;
      placed = ~hit.order;
    }
    if ((hit.order & ~maskBits) != placed) {
      const Placement placement = layout.PlacementOf(hit.order);
      writer->Place(placement.count == 0 ? nullptr : &placement);
      placed = hit.order & ~maskBits;
    }
    const int pairs = layout.PairsOf(hit.order);
    writer->Write(LineKindOf(pairs, run.options.factorials), layout.MaskOf(hit.order), hit.value,
                  passes[code - firstSignCode].hits);
  }
}

}  // namespace morvane
