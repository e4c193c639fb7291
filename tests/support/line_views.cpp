// SPDX-License-Identifier: MIT
#include "tests/support/line_views.hpp"

#include "views/essential_brackets.hpp"
#include "views/expression_writer.hpp"
#include "views/json_writer.hpp"

#include <optional>
#include <stdexcept>
#include <string>

namespace morvane {
namespace {

// Takes one line without its '\n' in a fixed order: read back, filter, tally, format. Each early
// return ends the line's way there.
void ViewLine(std::string_view line, const ViewChoice& choice, const ArrangementReader& reader,
              ViewedLines& viewed) {
  const std::optional<Arrangement> arrangement = reader.Read(line);
  if (!arrangement) {
    // A tag that reads while the rest does not means a broken hit line; throwing keeps it from
    // passing as a header or closing line.
    if (ReadLineKind(line)) {
      throw std::runtime_error("a result line that holds no arrangement: '" + std::string(line) +
                               "'");
    }
    // The header, the closing or the interruption line.
    if (choice.format == OutputFormat::Lines && !choice.tally) viewed.text.append(line) += '\n';
    return;
  }
  // The filter comes before the tally, so a hit left out is counted by its number of pairs in
  // leftOut and never reaches tallied.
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

}  // namespace

void ViewLines(std::string_view block, const ViewChoice& choice, const ArrangementReader& reader,
               ViewedLines& viewed) {
  while (!block.empty()) {
    const std::size_t end = block.find('\n');
    ViewLine(block.substr(0, end), choice, reader, viewed);
    // A last line without '\n' gives npos: substr then takes the whole rest, and removing
    // block.size() characters ends the loop.
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
  }
}

}  // namespace morvane
