// SPDX-License-Identifier: MIT
#include "search/split/range_lines.hpp"

#include "search/hit_line_kind.hpp"
#include "search/hit_line_writer.hpp"
#include "search/pass_row.hpp"
#include "search/pass_text.hpp"

#include <optional>
#include <vector>

namespace morvane {

void WriteRangeLines(const RunSettings& run, const HitKeyLayout& layout,
                     std::uint32_t firstSignCode, std::span<const HitKey> sorted,
                     std::span<PassOutcome> passes) {
  // The pass text, row and writer of the sign code under way; the writer
  // places the brackets anew for each placement, whose hits it writes at once.
  std::optional<PassText> text;
  std::optional<PassRow> row;
  std::optional<HitLineWriter> writer;
  std::uint32_t signCode = 0;
  const std::uint64_t maskBits = (std::uint64_t{1} << layout.maskBits()) - 1;
  std::vector<HitLineWriter::Hit> hits;
  hits.reserve(maskBits + 1);
  for (std::size_t from = 0; from < sorted.size();) {
    const std::uint64_t placed = sorted[from].order & ~maskBits;  // the bits above the mask
    const std::uint32_t code = layout.SignCodeOf(placed);
    if (!writer || code != signCode) {
      writer.reset();
      text.emplace(MakePassText(run, code));
      row.emplace(ReadPassRow(*text));
      writer.emplace(run, *text, *row);
      signCode = code;
    }
    hits.clear();
    std::size_t to = from;
    for (; to < sorted.size() && (sorted[to].order & ~maskBits) == placed; ++to) {
      hits.push_back({layout.MaskOf(sorted[to].order), sorted[to].value});
    }
    const Placement placement = layout.PlacementOf(placed);
    writer->Place(placement.count == 0 ? nullptr : &placement);
    writer->Write(LineKindOf(layout.PairsOf(placed), run.options.factorials), hits,
                  passes[code - firstSignCode].hits);
    from = to;
  }
}

}  // namespace morvane
