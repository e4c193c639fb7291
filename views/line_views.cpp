// SPDX-License-Identifier: MIT
#include "views/line_views.hpp"

#include "views/decided_arrangement.hpp"
#include "views/decided_lines.hpp"
#include "views/essential_brackets.hpp"
#include "views/expression_writer.hpp"
#include "views/json_writer.hpp"

#include <optional>
#include <stdexcept>

namespace morvane {
namespace {

// Makes the same view from two sources, result lines and decided hits: the filter first, then the
// tally or the chosen format. ViewLines cuts a block into lines and ViewLine reads each back into
// an arrangement, while ViewDecided has an ArrangementMaker build one from each hit. Both only add
// to `viewed`, so the results of several calls gather there.
void ViewLine(std::string_view line, const ViewChoice& choice, const ArrangementReader& reader,
              ViewedLines& viewed) {
  const std::optional<Arrangement> arrangement = reader.Read(line);
  if (!arrangement) {
    // A line with a readable kind is a hit line, so an unreadable arrangement is an error here and
    // not a line to pass on.
    if (ReadLineKind(line)) {
      throw std::runtime_error("a result line that holds no arrangement: '" + std::string(line) +
                               "'");
    }
    // The header, the closing or the interruption line.
    if (choice.format == OutputFormat::Lines && !choice.tally) viewed.text.append(line) += '\n';
    return;
  }
  // This stands before the tally, so a superfluous hit is counted in leftOut and not tallied.
  if (choice.essentialBrackets && HasSuperfluousPair(*arrangement)) {
    ++viewed.leftOut[static_cast<std::size_t>(arrangement->kind.pairs)];
    return;
  }
  if (choice.tally) {
    viewed.tallied.emplace_back(arrangement->kind, arrangement->value);
    return;
  }
  switch (choice.format) {
    case OutputFormat::Lines:
      // The line is copied as read, not written again from its arrangement.
      viewed.text.append(line);
      break;
    case OutputFormat::Expressions:
      AppendExpressionLine(*arrangement, viewed.text);
      break;
    case OutputFormat::Json:
      AppendJsonLine(*arrangement, viewed.text);
      break;
  }
  viewed.text += '\n';
}

// The arrangement in the chosen format, with its line end.
void AppendFormatted(const Arrangement& arrangement, OutputFormat format, std::string& out) {
  // Callers keep the lines format away from here, since anything but Expressions is written as
  // JSON.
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
    // This refers to the maker's own object, which the next Make overwrites, so it must be used up
    // within this turn; the tally copies what it keeps.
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

void ViewLines(std::string_view block, const ViewChoice& choice, const ArrangementReader& reader,
               ViewedLines& viewed) {
  while (!block.empty()) {
    const std::size_t end = block.find('\n');
    // Without a further '\n', end is npos: substr takes the rest and the whole block is then
    // removed, so a last line that is not ended is still viewed.
    ViewLine(block.substr(0, end), choice, reader, viewed);
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
  }
}

}  // namespace morvane
