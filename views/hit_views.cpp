// SPDX-License-Identifier: MIT
#include "views/hit_views.hpp"

#include "views/decided_arrangement.hpp"
#include "views/decided_lines.hpp"
#include "views/essential_brackets.hpp"
#include "views/expression_writer.hpp"
#include "views/json_writer.hpp"

#include <optional>

namespace morvane {
namespace {

// The arrangement in the chosen format, with its line end.
void AppendFormatted(const Arrangement& arrangement, OutputFormat format, std::string& out) {
  if (format == OutputFormat::Expressions)
    AppendExpressionLine(arrangement, out);
  else
    AppendJsonLine(arrangement, out);
  out += '\n';
}

}  // namespace

void ViewDecided(std::span<const DecidedHit> hits, const ViewChoice& choice, const RunSettings& run,
                 ViewedLines& viewed) {
  ArrangementMaker maker(run);
  std::optional<DecidedLineWriter> lines;
  // Most lines of the formats are shorter: the text grows once, if at all.
  constexpr std::size_t kLineRoom = 96;
  viewed.text.reserve(viewed.text.size() + hits.size() * kLineRoom);
  for (const DecidedHit& hit : hits) {
    const Arrangement& arrangement = maker.Make(hit);
    if (choice.essentialBrackets && HasSuperfluousPair(arrangement)) {
      ++viewed.leftOut[static_cast<std::size_t>(arrangement.kind.pairs)];
    } else if (choice.tally) {
      viewed.tallied.emplace_back(arrangement.kind, arrangement.value);
    } else if (choice.format != OutputFormat::Lines) {
      AppendFormatted(arrangement, choice.format, viewed.text);
    } else {
      if (!lines) lines.emplace(run);
      lines->Append(hit, viewed.text);
    }
  }
}

}  // namespace morvane
