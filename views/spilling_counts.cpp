// SPDX-License-Identifier: MIT
#include "views/spilling_counts.hpp"

#include <queue>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace morvane {
namespace {

constexpr std::size_t kEntryBytes = 16;
// Entries read from a run at once: 64 KiB.
constexpr std::size_t kReadBatch = 4096;
// Runs open at once; more are merged into one, so that reading them all
// needs only a few buffers.
constexpr std::size_t kMostRuns = 16;
// Batches sorted at once, each on a thread of its own.
constexpr unsigned kBatchesSorted = 3;
// Batches merged or waiting for the merger.
constexpr unsigned kBatchesMerged = 2;
// Radix sort: digits of 11 bits keep the counts of a digit in the L1 cache.
constexpr unsigned kDigitBits = 11;
constexpr std::size_t kDigitValues = std::size_t{1} << kDigitBits;

[[noreturn]] void FileError(const char* what) {
  throw std::runtime_error(std::string("the tally's temporary file: ") + what + ": " +
                           std::strerror(errno));
}

}  // namespace

// One run, read a batch at a time from its start.
class SpillingCounts::RunReader {
 public:
  explicit RunReader(std::FILE* file) : file_(file), batch_(kReadBatch) {
    if (std::fseek(file_, 0, SEEK_SET) != 0) FileError("could not go back to its start");
    Fill();
  }
  bool Done() const { return at_ == size_; }
  const Entry& Current() const { return batch_[at_]; }
  void Advance() {
    if (++at_ == size_) Fill();
  }

 private:
  void Fill() {
    size_ = std::fread(batch_.data(), kEntryBytes, batch_.size(), file_);
    at_ = 0;
    if (size_ == 0 && std::ferror(file_)) FileError("could not read it");
  }

  std::FILE* const file_;
  std::vector<Entry> batch_;
  std::size_t size_ = 0;
  std::size_t at_ = 0;
};

namespace {

// A file of our own that no other program can open, gone from its folder
// at once: the system removes it when it is closed, or the program ends.
std::FILE* TemporaryFile() {
#ifdef _WIN32
  std::FILE* const file = std::tmpfile();
#else
  const char* const tmpdir = std::getenv("TMPDIR");
  const std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  std::string path = folder + "/morvane-tally-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) FileError(("could not make it in " + folder).c_str());
  unlink(path.c_str());
  std::FILE* const file = fdopen(fd, "w+b");
  if (file == nullptr) close(fd);
#endif
  if (file == nullptr) FileError("could not open it");
  return file;
}

}  // namespace

SpillingCounts::SpillingCounts(std::size_t memoryBound)
    // In entries: P gathered; P and P of scratch for each batch being
    // sorted; P for each batch being merged or waiting for it; 4 P kept.
    : pendingLimit_(std::max<std::size_t>(
          1, memoryBound / kEntryBytes / (1 + 2 * kBatchesSorted + kBatchesMerged + 4))),
      keptLimit_(4 * pendingLimit_),
      merger_(1, kBatchesMerged,
              [this](Batch& batch) {
                TakeSorted(batch.entries);
                return true;
              }),
      sorters_(kBatchesSorted, kBatchesSorted, [](Batch& batch) {
        SortAndSum(batch.entries, batch.scratch);
        return true;
      }) {
  static_assert(sizeof(Entry) == kEntryBytes);
  // Room reserved, not yet used: it never grows past the bound.
  pending_.reserve(pendingLimit_);
  kept_.reserve(keptLimit_);
}

SpillingCounts::~SpillingCounts() = default;

void SpillingCounts::HandOnPending() {
  Batch batch{std::move(pending_), {}};
  pending_.clear();
  if (!spareEntries_.empty()) {
    pending_.swap(spareEntries_.back());
    spareEntries_.pop_back();
  }
  if (!spareScratch_.empty()) {
    batch.scratch.swap(spareScratch_.back());
    spareScratch_.pop_back();
  }
  pending_.reserve(pendingLimit_);
  sorters_.Give(std::move(batch), [this](bool&, Batch& sorted) { TakeSortedBatch(sorted); });
}

void SpillingCounts::TakeSortedBatch(Batch& sorted) {
  spareScratch_.push_back(std::move(sorted.scratch));
  merger_.Give(Batch{std::move(sorted.entries), {}},
               [this](bool&, Batch& merged) { TakeMergedBatch(merged); });
}

void SpillingCounts::TakeMergedBatch(Batch& merged) {
  merged.entries.clear();
  spareEntries_.push_back(std::move(merged.entries));
}

void SpillingCounts::TakeSorted(const std::vector<Entry>& sorted) {
  if (kept_.size() + sorted.size() <= keptLimit_)
    MergeIntoKept(sorted);
  else
    WriteRun(runs_.size() + 1 >= kMostRuns, sorted);
}

void SpillingCounts::SortAndSum(std::vector<Entry>& entries, std::vector<Entry>& scratch) {
  if (entries.empty()) return;
  // Least significant digit first, each pass stable. The kind sits below
  // the key in one sort key while the keys in use leave room for it, and
  // is a digit of its own otherwise. Digits go up to the highest bit in use;
  // one read counts them all, and a digit that every entry shares takes no
  // pass.
  std::uint64_t keyBits = 0;
  for (const Entry& entry : entries) keyBits |= entry.key;
  const auto width = static_cast<unsigned>(std::bit_width(keyBits));
  const bool joined = width + kKindBits <= 64;
  const unsigned digits = joined ? (width + kKindBits + kDigitBits - 1) / kDigitBits
                                 : 1 + (width + kDigitBits - 1) / kDigitBits;
  const auto digit = [joined](const Entry& entry, unsigned d) -> std::size_t {
    if (joined)
      return static_cast<std::size_t>(((entry.key << kKindBits) | entry.Kind()) >>
                                      (d * kDigitBits)) &
             (kDigitValues - 1);
    if (d == 0) return entry.Kind();
    return static_cast<std::size_t>(entry.key >> ((d - 1) * kDigitBits)) & (kDigitValues - 1);
  };
  std::vector<std::array<std::size_t, kDigitValues>> starts(digits);
  for (const Entry& entry : entries)
    for (unsigned d = 0; d < digits; ++d) ++starts[d][digit(entry, d)];
  scratch.resize(entries.size());
  for (unsigned d = 0; d < digits; ++d) {
    if (std::find(starts[d].begin(), starts[d].end(), entries.size()) != starts[d].end()) continue;
    std::size_t start = 0;
    for (std::size_t& s : starts[d]) start += std::exchange(s, start);
    for (const Entry& entry : entries) scratch[starts[d][digit(entry, d)]++] = entry;
    entries.swap(scratch);
  }
  // One entry per key and kind.
  std::size_t last = 0;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].SameAs(entries[last]))
      entries[last].Absorb(entries[i]);
    else
      entries[++last] = entries[i];
  }
  entries.resize(last + 1);
}

void SpillingCounts::MergeIntoKept(const std::vector<Entry>& sorted) {
  // From the back, in place: the kept entries' room grows by the sorted ones.
  const std::size_t keptSize = kept_.size();
  kept_.resize(keptSize + sorted.size());
  std::size_t k = keptSize;
  std::size_t p = sorted.size();
  std::size_t to = kept_.size();
  while (p > 0) {
    if (k > 0 && sorted[p - 1].Before(kept_[k - 1])) {
      kept_[--to] = kept_[--k];
    } else if (k > 0 && sorted[p - 1].SameAs(kept_[k - 1])) {
      Entry sum = kept_[--k];
      sum.Absorb(sorted[--p]);
      kept_[--to] = sum;
    } else {
      kept_[--to] = sorted[--p];
    }
  }
  // Entries that were summed left room at the front.
  if (to > k) {
    std::move(kept_.begin() + static_cast<std::ptrdiff_t>(to), kept_.end(),
              kept_.begin() + static_cast<std::ptrdiff_t>(k));
    kept_.resize(kept_.size() - (to - k));
  }
}

void SpillingCounts::WriteRun(bool withRuns, const std::vector<Entry>& sorted) {
  File file(TemporaryFile());
  std::vector<Entry> batch;
  batch.reserve(kReadBatch);
  const auto flush = [&] {
    if (std::fwrite(batch.data(), kEntryBytes, batch.size(), file.get()) != batch.size())
      FileError("could not write it");
    batch.clear();
  };
  MergeAll(withRuns, sorted, [&](const Entry& entry) {
    batch.push_back(entry);
    if (batch.size() == kReadBatch) flush();
  });
  flush();
  if (std::fflush(file.get()) != 0) FileError("could not write it");
  kept_.clear();
  if (withRuns) runs_.clear();
  runs_.push_back(std::move(file));
  ++runsWritten_;
}

void SpillingCounts::MergeAll(bool withRuns, const std::vector<Entry>& sorted,
                              const std::function<void(const Entry&)>& put) {
  // Each source is sorted with one entry per key and kind; equal entries of
  // several sources are summed.
  std::vector<RunReader> readers;
  if (withRuns) {
    readers.reserve(runs_.size());
    for (const File& run : runs_) readers.emplace_back(run.get());
  }
  struct Source {
    const Entry* at;
    const Entry* end;
    RunReader* reader;
  };
  std::vector<Source> sources;
  sources.push_back({kept_.data(), kept_.data() + kept_.size(), nullptr});
  sources.push_back({sorted.data(), sorted.data() + sorted.size(), nullptr});
  for (RunReader& reader : readers)
    sources.push_back({reader.Done() ? nullptr : &reader.Current(), nullptr, &reader});
  const auto current = [&sources](std::size_t s) -> const Entry* {
    const Source& source = sources[s];
    if (source.reader != nullptr)
      return source.reader->Done() ? nullptr : &source.reader->Current();
    return source.at == source.end ? nullptr : source.at;
  };
  const auto advance = [&sources](std::size_t s) {
    Source& source = sources[s];
    if (source.reader != nullptr)
      source.reader->Advance();
    else
      ++source.at;
  };
  const auto later = [&current](std::size_t a, std::size_t b) {
    return current(b)->Before(*current(a));
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> next(later);
  for (std::size_t s = 0; s < sources.size(); ++s)
    if (current(s) != nullptr) next.push(s);

  bool any = false;
  Entry sum{};
  while (!next.empty()) {
    const std::size_t s = next.top();
    next.pop();
    const Entry entry = *current(s);
    advance(s);
    if (current(s) != nullptr) next.push(s);
    if (any && entry.SameAs(sum)) {
      sum.Absorb(entry);
      continue;
    }
    if (any) put(sum);
    sum = entry;
    any = true;
  }
  if (any) put(sum);
}

void SpillingCounts::Read(
    const std::function<void(std::uint64_t key, const std::int64_t* counts)>& take) {
  // Every batch handed on taken in, then what is gathered sorted here.
  sorters_.Drain([this](bool&, Batch& sorted) { TakeSortedBatch(sorted); });
  merger_.Drain([this](bool&, Batch& merged) { TakeMergedBatch(merged); });
  std::vector<Entry> scratch;
  SortAndSum(pending_, scratch);
  if (kept_.size() + pending_.size() <= keptLimit_) {
    MergeIntoKept(pending_);
    pending_.clear();
  }
  std::array<std::int64_t, kKinds> counts{};
  bool any = false;
  std::uint64_t key = 0;
  MergeAll(true, pending_, [&](const Entry& entry) {
    if (any && entry.key != key) {
      take(key, counts.data());
      counts.fill(0);
    }
    key = entry.key;
    any = true;
    counts[entry.Kind()] += entry.Count();
  });
  if (any) take(key, counts.data());
}

}  // namespace morvane
