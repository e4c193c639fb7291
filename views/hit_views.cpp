// SPDX-License-Identifier: MIT
#include "views/hit_views.hpp"

#include "views/decided_arrangement.hpp"
#include "views/decided_lines.hpp"
#include "views/essential_brackets.hpp"
#include "views/expression_writer.hpp"
#include "views/json_writer.hpp"
#include "views/placed_expression.hpp"

#include <bit>
#include <optional>
#include <string_view>

namespace morvane {
namespace {

// Views decided hits by doing the shared work once for neighbours with the same sign code and
// placement: the arrangement, the filter's verdict and the placed expression are kept, and each
// hit adds its own mask and value. A hit is compared only with the one before it, so hits in
// another order would repeat that work. Results are added to `viewed` without clearing it.
bool SamePlacement(const DecidedHit& a, const DecidedHit& b) {
  return a.signCode == b.signCode && a.kind == b.kind && a.first == b.first && a.last == b.last;
}

}  // namespace

void ViewDecided(std::span<const DecidedHit> hits, const ViewChoice& choice, const RunSettings& run,
                 ViewedLines& viewed) {
  ArrangementMaker maker(run);
  const int markable = run.options.factorials ? run.factorialSlotCount : 0;
  PlacedExpression placed;
  bool superfluous = false;  // a pair of the placement changes nothing
  std::optional<DecidedLineWriter> lines;
  // Most lines of the formats are shorter: the text grows once, if at all.
  constexpr std::size_t kLineRoom = 96;
  viewed.text.reserve(viewed.text.size() + hits.size() * kLineRoom);
  char expression[PlacedExpression::kRoom];
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const DecidedHit& hit = hits[i];
    // Hits come by sign code and placement: each is made once.
    if (i == 0 || !SamePlacement(hits[i - 1], hit)) {
      // Marks differ between hits that share a placement, so the mask is cleared here and given to
      // Write for each hit.
      DecidedHit unmarked = hit;
      unmarked.mask = 0;
      const Arrangement& arrangement = maker.Make(unmarked);
      // The verdict rests on brackets and signs alone, so it holds for the following hits of the
      // same placement too.
      superfluous = choice.essentialBrackets && HasSuperfluousPair(arrangement);
      placed.Place(arrangement, markable);
    }
    if (superfluous) {
      // The filter comes first: a hit left out is counted here and reaches neither the tally nor
      // the text.
      ++viewed.leftOut[static_cast<std::size_t>(hit.pairs())];
    } else if (choice.tally) {
      viewed.tallied.emplace_back(LineKind{hit.pairs(), hit.factorialBox()}, hit.value);
    } else if (choice.format == OutputFormat::Lines) {
      // Made at the first hit that needs it; the tally and the other formats do without.
      if (!lines) lines.emplace(run);
      lines->Append(hit, viewed.text);
    } else {
      const char* const end = placed.Write(hit.mask, expression);
      const std::string_view written(expression, static_cast<std::size_t>(end - expression));
      if (choice.format == OutputFormat::Expressions)
        AppendExpressionLine(written, hit.value, viewed.text);
      else
        AppendJsonLine(written, hit.value, hit.pairs(), std::popcount(hit.mask), viewed.text);
      viewed.text += '\n';
    }
  }
}

}  // namespace morvane
