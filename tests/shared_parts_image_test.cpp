// SPDX-License-Identifier: MIT
#include "search/split/shared_parts_image.hpp"

#include "search/run_settings.hpp"
#include "search/split/additive_family.hpp"
#include "search/split/hit_collector.hpp"
#include "search/split/row_shape.hpp"
#include "search/split/split_engine.hpp"
#include "search/split/value_store.hpp"
#include "tests/support/candidate_spaces.hpp"
#include "tests/support/image_round_trip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace morvane {
namespace {

using test_support::BoxesOf;

// Every piece of the engine's shared parts, each saved by an engine of its
// own that builds nothing else, as the page's workers do; the first
// `fromEngine` pieces by `engine` itself.
std::vector<std::vector<std::byte>> PiecesOf(const RunSettings& run, const SplitOptions& options,
                                             const SplitEngine& engine,
                                             std::uint32_t fromEngine = 0) {
  std::vector<std::vector<std::byte>> pieces;
  for (std::uint32_t piece = 0; piece < engine.SharedPieceCount(); ++piece) {
    ImageWriter image;
    if (piece < fromEngine) {
      engine.SaveSharedPiece(piece, image);
    } else {
      SplitEngine(run, options).SaveSharedPiece(piece, image);
    }
    pieces.push_back(image.Take());
  }
  return pieces;
}

// Every range's hits, as keys and values.
std::vector<HitKey> HitsOf(const SplitEngine& engine) {
  std::vector<HitKey> all;
  for (std::uint32_t range = 0; range < engine.RangeCount(); ++range) {
    const RangeOutcome outcome = engine.Range(range);
    EXPECT_FALSE(outcome.tooManyHits) << "range " << range;
    all.insert(all.end(), outcome.hits.begin(), outcome.hits.end());
  }
  return all;
}

struct RoundTrip {
  const char* name;
  int rowItem;  // 0: the row 10..1
  std::int64_t year;
  std::int64_t tolerance;
  int boxes;
};

// An engine read from pieces that engines of their own built finds the
// same hits in every range as one that built its shared parts, and saves
// the same pieces of its families: nothing was left out or read amiss. The
// cases cover the additive family's suffixes stored by value (their cuts'
// parts joined) and by target, a window wide enough to join by sorted
// values, and a row without pairs.
TEST(SharedPartsImage, ReadBackFindsTheHitsOfTheBuiltParts) {
  const RoundTrip cases[] = {
      {"row7_every_box_2027", 3, 2027, 0, 15},
      {"row8_every_box_2020_within_3", 2, 2020, 3, 15},
      {"row7_every_box_2020_within_300_wide", 3, 2020, 300, 15},
      {"row6_factorials_only_minus_100", 4, -100, 0, 8},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    const RunSettings run = MakeRunSettings(c.rowItem, c.year, c.tolerance, BoxesOf(c.boxes));
    SplitOptions options;
    options.leastRanges = 16;
    const SplitEngine built(run, options);
    const std::vector<std::vector<std::byte>> pieces = PiecesOf(run, options, built);
    std::vector<ImageReader> readers(pieces.begin(), pieces.end());
    const SplitEngine read(run, options, readers);
    for (const ImageReader& reader : readers) EXPECT_TRUE(reader.AtEnd());

    const std::vector<HitKey> expected = HitsOf(built);
    const std::vector<HitKey> hits = HitsOf(read);
    EXPECT_FALSE(expected.empty());
    ASSERT_EQ(hits.size(), expected.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
      ASSERT_EQ(hits[i].order, expected[i].order) << "hit " << i;
      ASSERT_EQ(hits[i].value, expected[i].value) << "hit " << i;
    }
    // The additive cuts' parts are walked again for an image, not read.
    const auto again = PiecesOf(run, options, read, 2);
    EXPECT_EQ(again[0], pieces[0]);
    EXPECT_EQ(again[1], pieces[1]);
  }
}

// The parts of a cut judge it by their own suffixes, about a quarter each.
// Where the first judges it large and stores its suffixes by value while
// later ones judge it small and leave theirs to it, the reader walks theirs:
// it finds every hit of the cut built whole. Rows up to 10 have parts too
// alike for a real window to part them so; here the later parts come from
// the same row with a window that makes every cut small.
TEST(SharedPartsImage, ACutsPartsJudgedApartFindEveryHit) {
  const RunSettings run = MakeRunSettings(3, 2027, 300, BoxesOf(15));
  const RunSettings narrow = MakeRunSettings(3, 2027, 0, BoxesOf(15));
  const RowShape row(run, 3);
  const RowShape narrowRow(narrow, 3);
  constexpr int kFixedSigns = 2;
  const AdditiveFamily built(row, kFixedSigns);
  const AdditiveFamily saver(row, kFixedSigns, AdditiveFamily::NoCutBuilt{});
  const AdditiveFamily narrowSaver(narrowRow, kFixedSigns, AdditiveFamily::NoCutBuilt{});
  AdditiveFamily read(row, kFixedSigns, AdditiveFamily::NoCutBuilt{});
  for (int rank = 0; rank < read.CutCount(); ++rank) {
    std::vector<std::vector<std::byte>> parts;
    for (int part = 0; part < AdditiveFamily::kCutParts; ++part) {
      ImageWriter image;
      (part == 0 ? saver : narrowSaver).SaveCutPart(rank, part, image);
      parts.push_back(image.Take());
    }
    std::vector<ImageReader> readers(parts.begin(), parts.end());
    read.LoadCutParts(rank, readers);
    for (const ImageReader& reader : readers) EXPECT_TRUE(reader.AtEnd());
  }
  const auto hitsOf = [](const AdditiveFamily& family) {
    std::vector<HitKey> all;
    for (std::uint32_t range = 0; range < (1u << 2 * kFixedSigns); ++range) {
      HitCollector hits(std::size_t{1} << 24);
      family.Collect(range, hits);
      all.insert(all.end(), hits.keys().begin(), hits.keys().end());
    }
    std::sort(all.begin(), all.end());
    return all;
  };
  const std::vector<HitKey> expected = hitsOf(built);
  const std::vector<HitKey> hits = hitsOf(read);
  EXPECT_GT(expected.size(), 1000u);
  ASSERT_EQ(hits.size(), expected.size());
  for (std::size_t i = 0; i < hits.size(); ++i) {
    ASSERT_EQ(hits[i].order, expected[i].order) << "hit " << i;
    ASSERT_EQ(hits[i].value, expected[i].value) << "hit " << i;
  }
}

// Rows up to 10 give only values of 64 bits, which an image keeps narrow;
// a wider value keeps its store's entries whole.
TEST(SharedPartsImage, AStoreOfValuesPast64BitsReadsBackWhole) {
  const Fraction wide{Int128{1} << 100, 3};
  const Fraction narrow{-7, 2};
  for (const bool withWide : {false, true}) {
    SCOPED_TRACE(withWide ? "with a wide value" : "narrow values only");
    ValueStore store;
    store.Add(0, narrow, 11);
    store.Add(2, Fraction{5, 1}, 12);
    if (withWide) store.Add(1, wide, 13);
    store.Seal();
    bool whole = false;
    const ValueStore read = test_support::ReadBack(store, whole);
    EXPECT_TRUE(whole);
    ASSERT_EQ(read.size(), store.size());
    std::vector<std::uint64_t> found;
    const auto near = [&](int pairs, const Fraction& value) {
      read.FindNear(pairs, ToDouble(value), [&](const ValueStore::Entry& entry) {
        if (entry.value.num == value.num && entry.value.den == value.den)
          found.push_back(entry.order);
      });
    };
    near(0, narrow);
    near(2, Fraction{5, 1});
    near(1, wide);
    const std::vector<std::uint64_t> expected =
        withWide ? std::vector<std::uint64_t>{11, 12, 13} : std::vector<std::uint64_t>{11, 12};
    EXPECT_EQ(found, expected);
  }
}

// ---- Images refused ----

std::string RefusalOf(std::vector<std::vector<std::byte>> pieces, const RunSettings& run,
                      const SplitOptions& options = {}) {
  try {
    std::vector<ImageReader> readers(pieces.begin(), pieces.end());
    const SplitEngine engine(run, options, readers);
    return "read";
  } catch (const ImageRefused& refused) {
    return refused.what();
  }
}

TEST(SharedPartsImage, RefusesImagesOfAnotherRunOrCutShort) {
  const RunSettings run = MakeRunSettings(4, 2027, 0, BoxesOf(15));
  const std::vector<std::vector<std::byte>> pieces = PiecesOf(run, {}, SplitEngine(run));
  ASSERT_EQ(RefusalOf(pieces, run), "read");

  EXPECT_EQ(RefusalOf(pieces, MakeRunSettings(4, 2028, 0, BoxesOf(15))),
            "a shared parts image of another run");
  EXPECT_EQ(RefusalOf(pieces, MakeRunSettings(4, 2027, 0, BoxesOf(7))),
            "a shared parts image of another run");
  EXPECT_EQ(RefusalOf(pieces, MakeRunSettings(3, 2027, 0, BoxesOf(15))),
            "a shared parts image of another run");
  SplitOptions moreRanges;
  moreRanges.fixedSigns = 1;
  EXPECT_EQ(RefusalOf(pieces, run, moreRanges), "a shared parts image of another run");

  auto swapped = pieces;
  std::swap(swapped[2], swapped[3]);
  EXPECT_EQ(RefusalOf(swapped, run), "a shared parts image of another piece");
  auto fewer = pieces;
  fewer.pop_back();
  EXPECT_EQ(RefusalOf(fewer, run), "shared parts images of another number of pieces");

  auto cut = pieces;
  cut[0].pop_back();
  EXPECT_EQ(RefusalOf(cut, run), "a shared parts image of another size");
  // A cut that also says its new size: the parts themselves run out.
  const std::uint64_t size = cut[0].size();
  std::memcpy(cut[0].data() + ImageWriter::kSizeAt, &size, sizeof size);
  EXPECT_EQ(RefusalOf(cut, run), "shared parts image cut short");
  auto empty = pieces;
  empty[1].clear();
  EXPECT_EQ(RefusalOf(empty, run), "shared parts image cut short");

  auto older = pieces;
  const std::uint32_t version = kImageVersion - 1;
  std::memcpy(older[0].data() + sizeof kImageKind, &version, sizeof version);
  EXPECT_EQ(RefusalOf(older, run), "a shared parts image of another version");
  auto other = pieces;
  other[0][0] = std::byte{0};
  EXPECT_EQ(RefusalOf(other, run), "a shared parts image of another kind");
}

}  // namespace
}  // namespace morvane
