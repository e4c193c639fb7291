// SPDX-License-Identifier: MIT
// The C interface that the page's workers call: a run's units, and views of
// its lines. Texts cross as UTF-8 bytes in the module's memory; counts that
// may pass 2^32 cross as doubles, exact below 2^53.

#include "search/search_run.hpp"
#include "views/decimal_number.hpp"
#include "views/packed_hits.hpp"
#include "web/web_run.hpp"
#include "web/web_view.hpp"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define MORVANE_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define MORVANE_EXPORT extern "C"
#endif

namespace {

using namespace morvane;

// What the last call that failed said.
std::string lastError;

WebRun run;
WebUnit unit;
std::vector<std::byte> unitPacked;  // unit.decided, as the page keeps them
// Two views at once: the tally the run keeps of every hit, and the view
// the page shows.
constexpr int kViewSlots = 2;
std::optional<WebView> views[kViewSlots];
std::string tallyText;
std::vector<std::byte> sharedPiece;

OptionBoxes BoxesOf(int boxes) {
  return {(boxes & 1) != 0, (boxes & 2) != 0, (boxes & 4) != 0, (boxes & 8) != 0};
}

// Runs the call; an exception becomes -1 and its message lastError.
template <typename Call>
int Guarded(Call call) {
  try {
    return call();
  } catch (const std::exception& error) {
    lastError = error.what();
    return -1;
  }
}

WebView* View(int slot) {
  return slot >= 0 && slot < kViewSlots && views[slot] ? &*views[slot] : nullptr;
}

}  // namespace

MORVANE_EXPORT const char* morvane_error() { return lastError.c_str(); }

// 0 for a run that can start; 1, 2, 3 for a year, a tolerance that is no
// whole decimal number of the 64-bit range, a negative tolerance.
MORVANE_EXPORT int morvane_begin(int rowItem, const char* year, const char* tolerance, int boxes,
                                 int workers) {
  return Guarded([&] {
    const WebRunRequest request{rowItem, year, tolerance, BoxesOf(boxes),
                                static_cast<unsigned>(workers < 1 ? 1 : workers)};
    return static_cast<int>(run.Begin(request));
  });
}

// Judges the run begun last and makes what its units share; then the units
// may be computed.
MORVANE_EXPORT int morvane_build() {
  return Guarded([] {
    run.Build();
    return 0;
  });
}

// Judges the run begun last and cuts it into units: 1 where it goes by the
// split engine, whose units share the pieces that its workers build, one
// worker each, and every worker builds the run from all of them; 0 where it
// goes sign code by sign code.
MORVANE_EXPORT int morvane_judge() {
  return Guarded([] { return run.Judge() ? 1 : 0; });
}
// After another worker of the run judged it to go sign code by sign code.
MORVANE_EXPORT void morvane_go_by_sign_codes() { run.GoBySignCodes(); }

MORVANE_EXPORT int morvane_shared_piece_count() {
  return Guarded([] { return static_cast<int>(run.SharedPieceCount()); });
}
// 1 where the pieces are built while the run is judged, 0 after.
MORVANE_EXPORT int morvane_pieces_before_judged() { return run.PiecesBeforeJudged() ? 1 : 0; }

// One piece of what the run's units share, built here, judged or not,
// as an image for the run's workers; its size. It stays until released.
MORVANE_EXPORT double morvane_shared_piece(std::uint32_t piece) {
  return Guarded([&] {
           sharedPiece = run.SharedPiece(piece);
           return 0;
         }) < 0
             ? -1
             : static_cast<double>(sharedPiece.size());
}
MORVANE_EXPORT const std::byte* morvane_shared_piece_data() { return sharedPiece.data(); }
MORVANE_EXPORT std::size_t morvane_shared_piece_size() { return sharedPiece.size(); }
MORVANE_EXPORT void morvane_shared_piece_release() { std::vector<std::byte>().swap(sharedPiece); }

// Builds the run begun last from the `count` pieces' images, in piece
// order, that its workers made of the same request; -1 (the reason in
// morvane_error) for images it refuses.
MORVANE_EXPORT int morvane_build_from_pieces(const std::byte* const* images,
                                             const std::size_t* sizes, std::uint32_t count) {
  return Guarded([&] {
    std::vector<std::span<const std::byte>> pieces;
    for (std::uint32_t piece = 0; piece < count; ++piece)
      pieces.emplace_back(images[piece], sizes[piece]);
    run.BuildFrom(pieces);
    return 0;
  });
}

MORVANE_EXPORT const char* morvane_header() { return run.HeaderLine().c_str(); }
MORVANE_EXPORT const char* morvane_closing_line() { return kClosingLine; }
MORVANE_EXPORT const char* morvane_interruption_line() { return kInterruptionLine; }
MORVANE_EXPORT std::uint32_t morvane_unit_count() { return run.UnitCount(); }
MORVANE_EXPORT double morvane_sign_combinations() { return run.Settings().signCodeCount; }
MORVANE_EXPORT double morvane_factorial_combinations() { return run.Settings().factorialMaskCount; }
MORVANE_EXPORT double morvane_total_variants(std::uint32_t placements) {
  return static_cast<double>(run.TotalVariants(placements));
}

MORVANE_EXPORT int morvane_compute(std::uint32_t index) {
  return Guarded([&] {
    run.Compute(index, unit);
    PackHits(unit.decided, run.Settings().targetYear, unitPacked);
    return 0;
  });
}

MORVANE_EXPORT const char* morvane_unit_lines() { return unit.lines.data(); }
MORVANE_EXPORT std::size_t morvane_unit_lines_size() { return unit.lines.size(); }
MORVANE_EXPORT const std::uint32_t* morvane_unit_ends() { return unit.ends.data(); }
MORVANE_EXPORT std::size_t morvane_unit_line_count() { return unit.ends.size(); }
MORVANE_EXPORT double morvane_unit_candidates() { return static_cast<double>(unit.candidates); }
MORVANE_EXPORT std::uint32_t morvane_unit_placements() { return unit.placements; }
// 0 to 4: hits with one, two, three pairs, with factorials, with signs only.
MORVANE_EXPORT double morvane_unit_hits(int counter) {
  return counter >= 0 && counter < static_cast<int>(std::size(unit.hits))
             ? static_cast<double>(unit.hits[counter])
             : 0;
}
// The unit's hits as decided, in the lines' order, packed (PackHits).
MORVANE_EXPORT const std::byte* morvane_unit_decided() { return unitPacked.data(); }
MORVANE_EXPORT std::size_t morvane_unit_decided_size() { return unitPacked.size(); }

// format: 0 lines, 1 expressions, 2 JSON Lines; tallyMemory: bytes, or 0
// for the page's own bound. 1 for a year or tolerance that is no whole
// decimal number.
MORVANE_EXPORT int morvane_view_begin(int slot, int rowItem, const char* year,
                                      const char* tolerance, int boxes, int format, int essential,
                                      int tally, double tallyMemory) {
  return Guarded([&] {
    const std::optional<std::int64_t> target = ReadDecimal(year);
    const std::optional<std::int64_t> spread = ReadDecimal(tolerance);
    if (slot < 0 || slot >= kViewSlots || !target || !spread || format < 0 || format > 2) return 1;
    const ViewChoice choice{static_cast<OutputFormat>(format), essential != 0, tally != 0};
    views[slot].emplace(rowItem, *target, *spread, BoxesOf(boxes), choice,
                        tallyMemory > 0 ? static_cast<std::size_t>(tallyMemory) : kPageTallyMemory);
    return 0;
  });
}

// packed: decided hits of the run, as morvane_unit_decided hands them.
MORVANE_EXPORT int morvane_view_take(int slot, const std::byte* packed, std::size_t size) {
  return Guarded([&] {
    WebView* view = View(slot);
    if (!view) return 1;
    view->TakePacked({packed, size});
    return 0;
  });
}

// lines: lines of the run that are no hit lines, each ended by '\n'.
MORVANE_EXPORT int morvane_view_take_lines(int slot, const char* lines, std::size_t size) {
  return Guarded([&] {
    WebView* view = View(slot);
    if (!view) return 1;
    view->TakeLines({lines, size});
    return 0;
  });
}

MORVANE_EXPORT const char* morvane_view_text(int slot) {
  return View(slot) ? View(slot)->ViewedText().data() : "";
}
MORVANE_EXPORT std::size_t morvane_view_text_size(int slot) {
  return View(slot) ? View(slot)->ViewedText().size() : 0;
}
MORVANE_EXPORT const std::uint32_t* morvane_view_ends(int slot) {
  return View(slot) ? View(slot)->ViewedEnds().data() : nullptr;
}
MORVANE_EXPORT std::size_t morvane_view_line_count(int slot) {
  return View(slot) ? View(slot)->ViewedEnds().size() : 0;
}
MORVANE_EXPORT double morvane_view_left_out(int slot, int pairs) {
  return View(slot) && pairs >= 0 && pairs < 4 ? static_cast<double>(View(slot)->LeftOut(pairs))
                                               : 0;
}

// The tally's table so far, into a text that morvane_tally_text then shows;
// returns its size.
MORVANE_EXPORT std::size_t morvane_view_tally(int slot) {
  tallyText = View(slot) ? View(slot)->TallyText() : std::string();
  return tallyText.size();
}
MORVANE_EXPORT const char* morvane_tally_text() { return tallyText.data(); }
