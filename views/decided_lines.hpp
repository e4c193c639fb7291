// SPDX-License-Identifier: MIT
#pragma once

#include "search/decided_hit.hpp"
#include "search/hit_line_writer.hpp"
#include "search/hit_lines.hpp"
#include "search/pass_row.hpp"
#include "search/run_settings.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace morvane {

// Writes the result lines of one run's decided hits, byte for byte as the
// engine writes them: the lines view of hits that a filter went through.
class DecidedLineWriter {
 public:
  explicit DecidedLineWriter(const RunSettings& run) : run_(run) {}

  // Appends the hit's line and its '\n' to out.
  void Append(const DecidedHit& hit, std::string& out);

 private:
  const RunSettings& run_;
  // Of the sign code of the hits before: hits come in its order.
  std::uint32_t signCode_ = 0;
  std::optional<PassRow> row_;
  std::optional<HitLineWriter> writer_;
  HitLines line_;
};

}  // namespace morvane
