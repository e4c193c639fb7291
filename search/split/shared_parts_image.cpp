// SPDX-License-Identifier: MIT
// Each shared part into an image and back, kept apart from the code that
// builds and reads the parts so that theirs stays as it was.
#include "search/split/shared_parts_image.hpp"

#include "search/split/group_ends.hpp"
#include "search/split/group_product_family.hpp"
#include "search/split/middle_group_family.hpp"
#include "search/split/middle_product_family.hpp"
#include "search/split/sum_store.hpp"
#include "search/split/value_store.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace morvane {

// Saves the computed members of each shared part to an image and fills a fresh part from one. A
// family writes neither its row, its fixed signs nor its window's width, as its reading
// constructor takes them as arguments. The image carries no member names, so each Get must stand
// in the same place as its Put. The two stores go further: they check the buckets they read, then
// place their slots from them as the last step.
void MiddleProductFamily::Save(ImageWriter& image) const {
  image.Put(lowest_);
  image.Put(highest_);
  image.Put(rightEnds_);
  image.Put(factors_);
}

// The arguments must be those the saved part was built with. Nothing here compares them;
// SplitEngine does so first, by expecting its Identity at the head of each piece.
MiddleProductFamily::MiddleProductFamily(const RowShape& row, int fixedSigns, bool wideWindow,
                                         ImageReader& image)
    : row_(row), fixedSigns_(fixedSigns), wideWindow_(wideWindow) {
  image.Get(lowest_);
  image.Get(highest_);
  image.Get(rightEnds_);
  image.Get(factors_);
}

void GroupEnds::Save(ImageWriter& image) const { image.Put(after_); }

GroupEnds::GroupEnds(const RowShape& row, bool wideWindow, ImageReader& image)
    : row_(row), wideWindow_(wideWindow) {
  image.Get(after_);
}

void MiddleGroupFamily::Save(ImageWriter& image) const {
  image.Put(lowest_);
  image.Put(highest_);
  image.Put(halves_);
}

MiddleGroupFamily::MiddleGroupFamily(const RowShape& row, int fixedSigns, bool wideWindow,
                                     ImageReader& image)
    : row_(row), fixedSigns_(fixedSigns), wideWindow_(wideWindow) {
  image.Get(lowest_);
  image.Get(highest_);
  image.Get(halves_);
}

void GroupProductFamily::Save(ImageWriter& image) const {
  image.Put(cut_);
  image.Put(after_);
  image.Put(factors_);
}

GroupProductFamily::GroupProductFamily(const RowShape& row, int fixedSigns, bool wideWindow,
                                       ImageReader& image)
    : row_(row), fixedSigns_(fixedSigns), wideWindow_(wideWindow) {
  image.Get(cut_);
  image.Get(after_);
  image.Get(factors_);
}

// The slots, mostly empty, are not saved: the buckets are, in the order
// Seal placed them, so that placing them again gives the same slots.
void ValueStore::Save(ImageWriter& image) const {
  // The cast keeps the low 64 bits, so a larger value comes back changed: 2^63 turns into -2^63
  // and does not fit.
  const auto fits = [](Int128 x) { return x == static_cast<std::int64_t>(x); };
  // One numerator or denominator that does not fit makes the whole array wide; an empty store
  // counts as narrow.
  const bool narrow = std::all_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return fits(e.value.num) && fits(e.value.den);
  });
  // Goes before the entries, since Load must know their layout to read them.
  image.Put(narrow);
  if (narrow) {
    std::vector<NarrowEntry> entries(entries_.size());
    std::transform(entries_.begin(), entries_.end(), entries.begin(), [](const Entry& e) {
      return NarrowEntry{static_cast<std::int64_t>(e.value.num),
                         static_cast<std::int64_t>(e.value.den), e.order};
    });
    image.Put(entries);
  } else {
    image.PutArray(entries_.data(), entries_.size());
  }
  image.Put(byValue_);
  image.Put(groups_);
  std::vector<SavedBucket> buckets;
  for (const Bucket& b : slots_) {
    // An end of 0 marks an empty slot. No filled bucket has it, as its end lies past its begin.
    if (b.end != 0) buckets.push_back({b.key, b.pairs, b.begin, b.end});
  }
  std::sort(buckets.begin(), buckets.end(),
            [](const SavedBucket& a, const SavedBucket& b) { return a.begin < b.begin; });
  image.Put(buckets);
}

void ValueStore::Load(ImageReader& image) {
  placed_ = {};
  merged_.clear();
  pending_.clear();
  if (image.Get<bool>()) {
    std::vector<NarrowEntry> entries;
    image.Get(entries);
    entries_ = BareArray<Entry>(entries.size());
    std::transform(entries.begin(), entries.end(), entries_.begin(), [](const NarrowEntry& e) {
      return Entry{{e.num, e.den}, e.order};
    });
  } else {
    // The count is checked against the bytes left before the room is allocated, so a damaged one
    // is refused first.
    image.GetArray<Entry>([this](std::size_t count) {
      entries_ = BareArray<Entry>(count);
      return entries_.data();
    });
  }
  image.Get(byValue_);
  image.Get(groups_);
  std::vector<SavedBucket> saved;
  image.Get(saved);
  std::vector<Bucket> buckets;
  buckets.reserve(saved.size());
  for (const SavedBucket& b : saved) {
    // With 5 entries, 3 to 5 passes, while 3 to 3 is empty and 3 to 6 runs past the end: both are
    // refused.
    if (b.begin >= b.end || b.end > entries_.size())
      throw ImageRefused("a shared parts image whose store is amiss");
    buckets.push_back({b.key, b.pairs, b.begin, b.end});
  }
  PlaceSlots(buckets);
}

// The slots are placed again from the buckets, in their order, as Seal
// placed them.
void SumStore::Save(ImageWriter& image) const {
  image.PutArray(entries_.get(), entryCount_);
  image.Put(buckets_);
  image.Put(wide_);
}

void SumStore::Load(ImageReader& image) {
  entryCount_ = image.GetArray<Entry>([this](std::size_t count) {
    // Plain new leaves out the zeroing that make_unique would do; the copy from the image
    // overwrites it all.
    entries_ = std::unique_ptr<Entry[]>(new Entry[count]);
    return entries_.get();
  });
  image.Get(buckets_);
  image.Get(wide_);
  for (const Bucket& b : buckets_) {
    if (b.begin >= b.end || b.end > entryCount_)
      throw ImageRefused("a shared parts image whose store is amiss");
  }
  // Takes no argument but works from the members, so they must be read and checked by now.
  PlaceSlots();
}

}  // namespace morvane
