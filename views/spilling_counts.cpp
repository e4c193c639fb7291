// SPDX-License-Identifier: MIT
#include "views/spilling_counts.hpp"

#include <queue>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#ifndef _WIN32
#include <sys/types.h>
#include <unistd.h>
#endif

namespace morvane {
namespace {

constexpr std::size_t kEntryBytes = 16;
// Entries read from a run at once: 64 KiB; a finished run keeps the first
// key of each such batch, to find a key in it.
constexpr std::size_t kReadBatch = 4096;
// Runs of a level merged at once into one of the next.
constexpr std::size_t kMostRuns = 16;
// Batches of a shard waiting or being counted, beside the one being gathered.
constexpr std::size_t kBatchesInFlight = 6;
// Room by slot of a table: the slot, an eighth of it for each batch
// gathered or in flight, three eighths for the keys a spill keeps and six
// for sorting the keys it writes (three quarters of the slots at most).
constexpr std::size_t kBytesPerSlot = kEntryBytes * (8 + 1 + kBatchesInFlight + 3 + 6) / 8;
constexpr std::size_t kLeastSlots = 8;
// A table starts small and grows as its keys come, so that a tally of few
// values takes little of its bound.
constexpr std::size_t kFirstSlots = 1024;
// Entries handed to a shard at once.
constexpr std::size_t kMostBatch = 1 << 14;
// Slots looked up ahead of the entry being counted, so that the table's
// cache misses overlap.
constexpr std::size_t kLookAhead = 8;
// Counts told apart when a full table picks the keys that go; the last
// level holds every larger count.
constexpr std::size_t kCountLevels = 64;
// Fewer entries than this are sorted by comparison: a pass of the radix
// sort touches all 256 digits.
constexpr std::size_t kLeastRadixSorted = 1024;

[[noreturn]] void FileError(const char* what) {
  throw std::runtime_error(std::string("the tally's temporary file: ") + what + ": " +
                           std::strerror(errno));
}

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

// Runs may pass what a long counts.
void SeekTo(std::FILE* file, std::uint64_t byte) {
#ifdef _WIN32
  const int failed = _fseeki64(file, static_cast<__int64>(byte), SEEK_SET);
#else
  const int failed = fseeko(file, static_cast<off_t>(byte), SEEK_SET);
#endif
  if (failed != 0) FileError("could not find a place in it");
}

template <class T>
void Prefetch(const T* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 1);
#else
  static_cast<void>(address);
#endif
}

std::size_t SlotsPerShard(std::size_t memoryBound, unsigned shards) {
  return std::bit_floor(std::max(kLeastSlots, memoryBound / shards / kBytesPerSlot));
}

}  // namespace

// One run, read a batch at a time from one of its entries on; under a lock
// when others read the same file.
class SpillingCounts::RunReader {
 public:
  RunReader(std::FILE* file, std::uint64_t from, std::uint64_t end, std::mutex* lock)
      : file_(file), lock_(lock), next_(from), end_(end), batch_(kReadBatch) {
    Fill();
  }
  bool Done() const { return at_ == size_; }
  const Entry& Current() const { return batch_[at_]; }
  void Advance() {
    if (++at_ == size_) Fill();
  }

 private:
  void Fill() {
    at_ = 0;
    size_ = 0;
    if (next_ == end_) return;
    std::unique_lock<std::mutex> held;
    if (lock_ != nullptr) held = std::unique_lock<std::mutex>(*lock_);
    SeekTo(file_, next_ * kEntryBytes);
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(batch_.size(), end_ - next_));
    size_ = std::fread(batch_.data(), kEntryBytes, wanted, file_);
    next_ += size_;
    if (size_ < wanted) FileError(std::ferror(file_) ? "could not read it" : "it ended early");
  }

  std::FILE* file_;
  std::mutex* lock_;
  std::uint64_t next_;  // the entry after the batch
  std::uint64_t end_;   // the entry after the run
  std::vector<Entry> batch_;
  std::size_t size_ = 0;
  std::size_t at_ = 0;
};

// Entries appended to a file as one run, a batch at a time; the first key of
// each batch noted when asked.
class SpillingCounts::RunWriter {
 public:
  RunWriter(std::FILE* file, std::uint64_t at, std::vector<std::uint64_t>* index)
      : file_(file), index_(index) {
    SeekTo(file_, at * kEntryBytes);
    batch_.reserve(kReadBatch);
  }
  void Put(const Entry& entry) {
    if (batch_.empty() && index_ != nullptr) index_->push_back(entry.key);
    batch_.push_back(entry);
    if (batch_.size() == kReadBatch) Write();
  }
  // Ends the run; returns its entries.
  std::uint64_t Close() {
    Write();
    if (std::fflush(file_) != 0) FileError("could not write it");
    return written_;
  }

 private:
  void Write() {
    if (std::fwrite(batch_.data(), kEntryBytes, batch_.size(), file_) != batch_.size())
      FileError("could not write it");
    written_ += batch_.size();
    batch_.clear();
  }

  std::FILE* file_;
  std::vector<std::uint64_t>* index_;
  std::vector<Entry> batch_;
  std::uint64_t written_ = 0;
};

template <class Put>
void SpillingCounts::MergeRuns(std::span<const Entry> sorted, std::vector<RunReader>& runs,
                               std::uint64_t last, Put&& put) {
  // Source 0 is the sorted entries, source r + 1 the run r.
  const auto current = [&](std::size_t s) -> const Entry* {
    const Entry* const entry = s == 0               ? (sorted.empty() ? nullptr : &sorted.front())
                               : runs[s - 1].Done() ? nullptr
                                                    : &runs[s - 1].Current();
    return entry != nullptr && entry->key <= last ? entry : nullptr;
  };
  const auto advance = [&](std::size_t s) {
    if (s == 0)
      sorted = sorted.subspan(1);
    else
      runs[s - 1].Advance();
  };
  const auto later = [&current](std::size_t a, std::size_t b) {
    return current(b)->Before(*current(a));
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> next(later);
  for (std::size_t s = 0; s <= runs.size(); ++s)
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

// The counts of the keys whose hash falls to one shard: a table with open
// addressing, and the sorted runs it spilled, in levels: a level's runs,
// once there are kMostRuns of them, are merged into one run of the next, so
// that an entry is written again only a few times however many runs there
// are.
class SpillingCounts::Shard {
 public:
  Shard(std::size_t mostSlots, std::atomic<std::size_t>& runsWritten)
      : mostSlots_(mostSlots), runsWritten_(runsWritten) {
    Resize(std::min(mostSlots, kFirstSlots));
  }

  void Count(const std::vector<Entry>& entries) {
    Usable();
    finished_ = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i + kLookAhead < entries.size()) Prefetch(&table_[Hash(entries[i + kLookAhead]) & mask_]);
      Insert(entries[i]);
      if (occupied_ < mostOccupied_) continue;
      if (table_.size() < mostSlots_)
        Grow();
      else
        Spill(false);
    }
  }

  // Leaves everything counted in one sorted run, or nothing.
  void Finish() {
    Usable();
    if (finished_) return;
    if (occupied_ > 0 || !levels_.empty()) Spill(true);
    finished_ = true;
  }

  // Once finished: the first key of each batch of its run.
  const std::vector<std::uint64_t>& Index() const { return index_; }
  // Once finished: a reader of its run from the first entry of a key at
  // least `key`, when there is a run.
  std::optional<RunReader> ReaderFrom(std::uint64_t key) const {
    if (!whole_) return std::nullopt;
    const auto batch = static_cast<std::size_t>(
        std::lower_bound(index_.begin(), index_.end(), key) - index_.begin());
    RunReader reader(whole_.get(), (batch > 0 ? batch - 1 : 0) * kReadBatch, wholeSize_,
                     &fileLock_);
    while (!reader.Done() && reader.Current().key < key) reader.Advance();
    return reader;
  }

 private:
  // Where a run lies in its level's file, in entries.
  struct Run {
    std::uint64_t begin;
    std::uint64_t size;
  };
  // Runs one after another in a file of their own, which serves again once
  // they are merged into the next level.
  struct Level {
    File file;
    std::vector<Run> runs;
    std::uint64_t End() const { return runs.empty() ? 0 : runs.back().begin + runs.back().size; }
  };

  // A spill cut short by an error leaves the table in no state to go on.
  void Usable() const {
    if (broken_) throw std::runtime_error("the tally's counts were lost to an earlier error");
  }

  void Resize(std::size_t slots) {
    table_.assign(slots, Entry{});
    mask_ = slots - 1;
    mostOccupied_ = slots / 4 * 3;
    occupied_ = 0;
  }
  // Twice the slots, up to the most it may take.
  void Grow() {
    std::vector<Entry> old = std::move(table_);
    Resize(2 * old.size());
    for (const Entry& entry : old)
      if (entry.tag != 0) Insert(entry);
  }

  void Insert(const Entry& entry) {
    for (std::size_t slot = Hash(entry) & mask_;; slot = (slot + 1) & mask_) {
      Entry& at = table_[slot];
      if (at.tag == 0) {
        at = entry;
        ++occupied_;
        return;
      }
      if (at.SameAs(entry)) {
        at.Absorb(entry);
        return;
      }
    }
  }

  // Writes the keys counted least, half the table at least, to a run, or
  // every one merged with the runs to the shard's whole run; the others
  // stay.
  void Spill(bool all) {
    broken_ = true;
    std::size_t used = 0;
    for (const Entry& entry : table_)
      if (entry.tag != 0) table_[used++] = entry;
    const auto begin = table_.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(used);
    auto goneEnd = end;
    if (!all) {
      std::array<std::size_t, kCountLevels> byLevel{};
      const auto level = [](const Entry& entry) {
        return static_cast<std::size_t>(
            std::min<std::int64_t>(entry.Count(), static_cast<std::int64_t>(kCountLevels - 1)));
      };
      for (auto at = begin; at != end; ++at) ++byLevel[level(*at)];
      std::size_t most = 0;
      for (std::size_t gone = 0; 2 * gone < used;) gone += byLevel[++most];
      goneEnd =
          std::partition(begin, end, [&](const Entry& entry) { return level(entry) <= most; });
      kept_.assign(goneEnd, end);
    }
    const std::span<Entry> sorted(std::to_address(begin), std::to_address(goneEnd));
    Sort(sorted);
    if (all)
      WriteWhole(sorted);
    else
      AddRun(sorted);
    std::fill(table_.begin(), table_.end(), Entry{});
    occupied_ = 0;
    for (const Entry& entry : kept_) Insert(entry);
    kept_.clear();
    broken_ = false;
  }

  // A run of level 0, and the merges it makes due.
  void AddRun(std::span<const Entry> sorted) {
    if (levels_.empty()) levels_.emplace_back(Level{File(TemporaryFile()), {}});
    Level& first = levels_.front();
    RunWriter writer(first.file.get(), first.End(), nullptr);
    for (const Entry& entry : sorted) writer.Put(entry);
    first.runs.push_back({first.End(), writer.Close()});
    ++runsWritten_;
    for (std::size_t level = 0; levels_[level].runs.size() == kMostRuns; ++level) {
      if (level + 1 == levels_.size()) levels_.emplace_back(Level{File(TemporaryFile()), {}});
      std::vector<RunReader> readers = ReadersOf(levels_[level]);
      Level& next = levels_[level + 1];
      RunWriter merged(next.file.get(), next.End(), nullptr);
      MergeRuns({}, readers, std::numeric_limits<std::uint64_t>::max(),
                [&merged](const Entry& entry) { merged.Put(entry); });
      next.runs.push_back({next.End(), merged.Close()});
      ++runsWritten_;
      levels_[level].runs.clear();
    }
  }

  // The sorted entries and every run, the one read before included, merged
  // into the one the shard is read from; the levels' files are closed.
  void WriteWhole(std::span<const Entry> sorted) {
    File file(TemporaryFile());
    index_.clear();
    std::vector<RunReader> readers;
    if (whole_) readers.emplace_back(whole_.get(), 0, wholeSize_, nullptr);
    for (const Level& level : levels_) {
      std::vector<RunReader> more = ReadersOf(level);
      std::move(more.begin(), more.end(), std::back_inserter(readers));
    }
    RunWriter writer(file.get(), 0, &index_);
    MergeRuns(sorted, readers, std::numeric_limits<std::uint64_t>::max(),
              [&writer](const Entry& entry) { writer.Put(entry); });
    wholeSize_ = writer.Close();
    whole_ = std::move(file);
    ++runsWritten_;
    levels_.clear();
  }

  // By key, then kind: stable passes over the kind, then over the key's
  // bytes from the lowest, each skipped where every entry has the same
  // digit (the high bytes of a window's offsets, a run of one kind).
  void Sort(std::span<Entry> entries) {
    const std::size_t size = entries.size();
    if (size < kLeastRadixSorted) {
      std::sort(entries.begin(), entries.end(),
                [](const Entry& a, const Entry& b) { return a.Before(b); });
      return;
    }
    constexpr unsigned kDigits = 1 + 8;  // the kind, then the key's bytes
    const auto digit = [](const Entry& entry, unsigned d) {
      return d == 0 ? entry.Kind() : static_cast<unsigned>((entry.key >> (8 * (d - 1))) & 0xFF);
    };
    std::array<std::array<std::size_t, 256>, kDigits> counts{};
    for (const Entry& entry : entries)
      for (unsigned d = 0; d < kDigits; ++d) ++counts[d][digit(entry, d)];
    scratch_.resize(size);
    Entry* from = entries.data();
    Entry* to = scratch_.data();
    for (unsigned d = 0; d < kDigits; ++d) {
      std::array<std::size_t, 256>& next = counts[d];
      if (std::find(next.begin(), next.end(), size) != next.end()) continue;
      std::size_t at = 0;
      for (std::size_t& count : next) at += std::exchange(count, at);
      for (std::size_t i = 0; i < size; ++i) to[next[digit(from[i], d)]++] = from[i];
      std::swap(from, to);
    }
    if (from != entries.data()) std::copy(from, from + size, entries.data());
  }

  static std::vector<RunReader> ReadersOf(const Level& level) {
    std::vector<RunReader> readers;
    readers.reserve(level.runs.size());
    for (const Run& run : level.runs)
      readers.emplace_back(level.file.get(), run.begin, run.begin + run.size, nullptr);
    return readers;
  }

  const std::size_t mostSlots_;
  std::vector<Entry> table_;
  std::size_t mask_ = 0;
  std::size_t mostOccupied_ = 0;
  std::size_t occupied_ = 0;
  std::vector<Entry> kept_;     // the keys that stay through a spill
  std::vector<Entry> scratch_;  // for sorting
  std::vector<Level> levels_;   // each run sorted, one entry per key and kind
  File whole_;                  // once finished: everything counted, sorted
  std::uint64_t wholeSize_ = 0;
  std::vector<std::uint64_t> index_;
  bool finished_ = false;
  bool broken_ = false;
  std::atomic<std::size_t>& runsWritten_;
  mutable std::mutex fileLock_;  // for the parts read side by side
};

SpillingCounts::SpillingCounts(std::size_t memoryBound, unsigned threads)
    : batchSize_(std::min(kMostBatch, SlotsPerShard(memoryBound, kShards) / 8)), pending_(kShards) {
  static_assert(sizeof(Entry) == kEntryBytes);
  const std::size_t slots = SlotsPerShard(memoryBound, kShards);
  for (unsigned s = 0; s < kShards; ++s) {
    pending_[s].reserve(batchSize_);
    shards_.push_back(std::make_unique<Shard>(slots, runsWritten_));
  }
  // A shard's jobs always go to the same worker, so they are counted in order.
  const unsigned workers = std::clamp(threads, 1u, kShards);
  for (unsigned w = 0; w < workers; ++w)
    workers_.push_back(std::make_unique<Worker>(1, kBatchesInFlight, [this](Job& job) {
      Shard& shard = *shards_[job.shard];
      if (job.finish)
        shard.Finish();
      else
        shard.Count(job.entries);
      return true;
    }));
}

SpillingCounts::~SpillingCounts() = default;

void SpillingCounts::Recycle(Job& done) {
  done.entries.clear();
  spare_.push_back(std::move(done.entries));
}

void SpillingCounts::Give(unsigned shard, Job job) {
  workers_[shard % workers_.size()]->Give(std::move(job),
                                          [this](bool&, Job& done) { Recycle(done); });
}

void SpillingCounts::HandOn(unsigned shard) {
  Job job{std::move(pending_[shard]), shard, false};
  pending_[shard].clear();
  if (!spare_.empty()) {
    pending_[shard].swap(spare_.back());
    spare_.pop_back();
  }
  pending_[shard].reserve(batchSize_);
  Give(shard, std::move(job));
}

void SpillingCounts::Finish() {
  // Each shard ends with one run, side by side.
  for (unsigned s = 0; s < kShards; ++s) {
    if (!pending_[s].empty()) HandOn(s);
    Give(s, Job{{}, s, true});
  }
  for (const auto& worker : workers_) worker->Drain([this](bool&, Job& done) { Recycle(done); });
}

std::vector<std::uint64_t> SpillingCounts::PartStarts(std::size_t keysPerPart) const {
  // A key of a shard's index stands for a batch of its entries; the
  // shards' keys differ, but each holds a like share of every stretch.
  std::vector<std::uint64_t> keys;
  for (const auto& shard : shards_)
    keys.insert(keys.end(), shard->Index().begin(), shard->Index().end());
  std::sort(keys.begin(), keys.end());
  const std::size_t step = std::max<std::size_t>(1, keysPerPart / kReadBatch);
  std::vector<std::uint64_t> starts;
  for (std::size_t k = step; k < keys.size(); k += step)
    if (keys[k] > (starts.empty() ? 0 : starts.back())) starts.push_back(keys[k]);
  return starts;
}

void SpillingCounts::ReadPart(std::uint64_t first, std::uint64_t last, const Take& take) const {
  std::vector<RunReader> runs;
  runs.reserve(kShards);
  for (const auto& shard : shards_)
    if (std::optional<RunReader> reader = shard->ReaderFrom(first))
      runs.push_back(std::move(*reader));

  std::array<std::int64_t, kKinds> counts{};
  bool any = false;
  std::uint64_t key = 0;
  MergeRuns({}, runs, last, [&](const Entry& entry) {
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

void SpillingCounts::Read(const Take& take) {
  Finish();
  ReadPart(0, std::numeric_limits<std::uint64_t>::max(), take);
}

}  // namespace morvane
