// SPDX-License-Identifier: MIT
#pragma once

#include "search/pass_outcome.hpp"
#include "search/run_settings.hpp"
#include "search/split/split_engine.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvane {

// What the page asks for: the row, the year and the tolerance as typed, the
// boxes, and how many workers share the run.
struct WebRunRequest {
  int rowItem = 1;
  std::string yearText;
  std::string toleranceText;
  OptionBoxes options;
  unsigned workers = 1;
};

// Why a request cannot run.
enum class WebRunProblem { None, Year, Tolerance, NegativeTolerance };

// What one unit of a run found: its passes' lines in order, where each ends,
// and what the terminal's counters make of them; and, for the views and the
// tally, every hit as the engine decided it.
struct WebUnit {
  std::string lines;                // each line ending in '\n'
  std::vector<std::uint32_t> ends;  // of each line's '\n', plus one
  std::uint64_t candidates = 0;     // of all its passes
  std::uint32_t placements = 0;     // of its last pass
  std::uint64_t hits[5] = {};       // one, two, three pairs, factorials, signs only
  std::vector<DecidedHit> decided;  // in the lines' order

  void Clear();
};

// One run as a page's worker sees it: every worker of the page makes the
// same run from the same request, then computes the units it is handed, in
// any order; the page applies them in unit order, which is sign-code order.
// A unit is a range of the split engine, or a stretch of sign codes where the
// run goes sign code by sign code.
class WebRun {
 public:
  // Reads the request and makes the header line: quick.
  WebRunProblem Begin(const WebRunRequest& request);
  // Judges the run and makes what its units share: the slow part.
  void Build();
  // Judges the run and cuts it into units, nothing built yet: for a run
  // whose workers build what its units share in pieces, side by side.
  // Whether it goes by the split engine, whose units share them.
  bool Judge();
  // For a run that another worker of the same request judged to go sign
  // code by sign code: cuts it into units.
  void GoBySignCodes();
  // The pieces of what the split engine's units share, were the run to go
  // by it, so that they are built while it is judged.
  std::uint32_t SharedPieceCount() const;
  // Whether they are: where the window is narrow, the run nearly always
  // goes by them; elsewhere they wait for the judgement, so that a run that
  // goes sign code by sign code is spared their memory.
  bool PiecesBeforeJudged() const;
  // One piece, built here, as an image from which the other workers of the
  // same request make the run with the others' pieces.
  std::vector<std::byte> SharedPiece(std::uint32_t piece) const;
  // Build for a run every piece of whose image workers made from the same
  // request, in piece order. Throws ImageRefused for an image of another
  // request, piece or version.
  void BuildFrom(std::span<const std::span<const std::byte>> pieces);

  std::uint32_t UnitCount() const { return unitCount_; }
  std::uint32_t SignCodesPerUnit() const { return codesPerUnit_; }
  const RunSettings& Settings() const { return run_; }
  // The result list's first line.
  const std::string& HeaderLine() const { return header_; }
  // The candidates the whole run will have, as the progress bar counts them.
  std::int64_t TotalVariants(std::uint32_t placements) const;

  // Throws std::out_of_range for a unit past the last.
  void Compute(std::uint32_t unit, WebUnit& out);

 private:
  SplitOptions Options() const;
  const SplitEngine& PieceEngine() const;
  // Cuts the run into units, by the engine's ranges where it has one.
  void CutUnits();
  // What an image must be made for: the run, and how many workers share it.
  std::array<std::int64_t, 5> Identity() const;
  void Add(const PassOutcome& pass, WebUnit& out) const;
  void Passes(std::uint32_t first, std::uint32_t count, WebUnit& out);

  RunSettings run_;
  std::optional<SplitEngine> engine_;
  // The engine of the pieces this worker builds, for them alone.
  mutable std::optional<SplitEngine> pieceEngine_;
  std::string header_;
  unsigned workers_ = 1;
  std::uint32_t unitCount_ = 0;
  std::uint32_t codesPerUnit_ = 1;
  PassOutcome pass_;  // reused from pass to pass
};

}  // namespace morvane
