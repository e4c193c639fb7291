// SPDX-License-Identifier: MIT
#include "web/web_run.hpp"

#include "search/expression_templates.hpp"
#include "search/search_run.hpp"
#include "search/variant_pass.hpp"
#include "views/decimal_number.hpp"

#include <algorithm>
#include <stdexcept>

namespace morvane {
namespace {

// Where the run goes sign code by sign code: sign codes handed out at once.
// Small enough that a unit of a run with hits everywhere stays a few MiB.
constexpr std::uint32_t kSignCodesPerStretch = 16;

}  // namespace

void WebUnit::Clear() {
  lines.clear();
  ends.clear();
  candidates = 0;
  placements = 0;
  std::fill(std::begin(hits), std::end(hits), 0);
  decided.clear();
}

WebRunProblem WebRun::Begin(const WebRunRequest& request) {
  engine_.reset();  // they refer to the settings
  pieceEngine_.reset();
  const std::optional<std::int64_t> year = ReadDecimal(request.yearText);
  if (!year) return WebRunProblem::Year;
  const std::optional<std::int64_t> tolerance = ReadDecimal(request.toleranceText);
  if (!tolerance) return WebRunProblem::Tolerance;
  if (*tolerance < 0) return WebRunProblem::NegativeTolerance;

  run_ = MakeRunSettings(request.rowItem, *year, *tolerance, request.options);
  run_.wholeRange = kFullWholeRange;
  // The page shows the lines, and makes its views and tally from the hits.
  run_.decidedHits = true;
  run_.linesToo = true;
  header_ = morvane::HeaderLine(RowLabel(request.rowItem), *year);

  workers_ = std::max(1u, request.workers);
  unitCount_ = 0;
  return WebRunProblem::None;
}

SplitOptions WebRun::Options() const {
  // Judged and cut as `morvane-search --threads K` does for K workers.
  const RangePlan plan = PlanRanges(workers_);
  SplitOptions split;
  split.mostHitsPerRange = plan.mostHitsPerRange;
  split.leastRanges = plan.leastRanges;
  return split;
}

void WebRun::Build() {
  Judge();
  if (engine_) engine_->BuildSharedParts();  // here, where the page waits, not in a range
}

bool WebRun::Judge() {
  engine_.reset();
  const SplitOptions split = Options();
  if (SplitEngineSuits(run_, split)) engine_.emplace(run_, split);
  CutUnits();
  return engine_.has_value();
}

void WebRun::GoBySignCodes() {
  engine_.reset();
  pieceEngine_.reset();
  CutUnits();
}

std::array<std::int64_t, 5> WebRun::Identity() const {
  const OptionBoxes& boxes = run_.options;
  return {run_.signSlotCount, run_.targetYear, run_.tolerance,
          boxes.onePair | boxes.twoPairs << 1 | boxes.threePairs << 2 | boxes.factorials << 3,
          workers_};
}

const SplitEngine& WebRun::PieceEngine() const {
  if (!pieceEngine_) pieceEngine_.emplace(run_, Options());
  return *pieceEngine_;
}

std::uint32_t WebRun::SharedPieceCount() const { return PieceEngine().SharedPieceCount(); }

bool WebRun::PiecesBeforeJudged() const { return SplitWindowIsNarrow(run_, Options()); }

std::vector<std::byte> WebRun::SharedPiece(std::uint32_t piece) const {
  ImageWriter image;
  for (const std::int64_t value : Identity()) image.Put(value);
  PieceEngine().SaveSharedPiece(piece, image);
  return image.Take();
}

void WebRun::BuildFrom(std::span<const std::span<const std::byte>> pieces) {
  engine_.reset();
  pieceEngine_.reset();
  std::vector<ImageReader> readers(pieces.begin(), pieces.end());
  for (ImageReader& reader : readers) {
    for (const std::int64_t value : Identity()) reader.Expect(value, "request");
  }
  engine_.emplace(run_, Options(), readers);
  for (const ImageReader& reader : readers) {
    if (!reader.AtEnd()) throw ImageRefused("a shared parts image with more than its parts");
  }
  CutUnits();
}

void WebRun::CutUnits() {
  if (engine_) {
    unitCount_ = engine_->RangeCount();
    codesPerUnit_ = engine_->SignCodesPerRange();
  } else {
    codesPerUnit_ = std::min(kSignCodesPerStretch, run_.signCodeCount);
    unitCount_ = (run_.signCodeCount + codesPerUnit_ - 1) / codesPerUnit_;
  }
}

std::int64_t WebRun::TotalVariants(std::uint32_t placements) const {
  return std::int64_t{placements} * run_.signCodeCount * run_.factorialMaskCount;
}

void WebRun::Add(const PassOutcome& pass, WebUnit& out) const {
  out.candidates += pass.candidates;
  out.placements = pass.placements;
  const HitLines& hits = pass.hits;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const std::string_view line = hits.Line(i);
    out.lines.append(line) += '\n';
    out.ends.push_back(static_cast<std::uint32_t>(out.lines.size()));
    const std::uint8_t raised = hits.Kinds(i);
    if (raised & kOnePairHit) ++out.hits[0];
    if (raised & kTwoPairHit) ++out.hits[1];
    if (raised & kThreePairHit) ++out.hits[2];
    if (raised & kFactorialHit) ++out.hits[3];
    // A signs-only hit raises none of the window's counters; the terminal counts it.
    if (raised == kNoHitCounter) ++out.hits[4];
  }
  out.decided.insert(out.decided.end(), pass.decided.begin(), pass.decided.end());
}

void WebRun::Passes(std::uint32_t first, std::uint32_t count, WebUnit& out) {
  for (std::uint32_t code = first; code < first + count; ++code) {
    VariantPass(run_, code, pass_);
    Add(pass_, out);
  }
}

void WebRun::Compute(std::uint32_t unit, WebUnit& out) {
  if (unit >= unitCount_) throw std::out_of_range("no such unit of the run");
  out.Clear();
  const std::uint32_t first = unit * codesPerUnit_;
  const std::uint32_t count = std::min(codesPerUnit_, run_.signCodeCount - first);
  if (!engine_) return Passes(first, count, out);
  const RangeOutcome range = engine_->Range(unit);
  // A range with more hits than it may hold goes pass by pass.
  if (range.tooManyHits) return Passes(first, count, out);
  for (const PassOutcome& pass : engine_->Passes(range, 0, count)) Add(pass, out);
}

}  // namespace morvane
