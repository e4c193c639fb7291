// SPDX-License-Identifier: MIT
#include "cli/spilling_counts.hpp"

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
  const char* const folder = std::getenv("TMPDIR");
  std::string path =
      std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/morvane-tally-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) FileError(("could not make it in " + path).c_str());
  unlink(path.c_str());
  std::FILE* const file = fdopen(fd, "w+b");
  if (file == nullptr) close(fd);
#endif
  if (file == nullptr) FileError("could not open it");
  return file;
}

}  // namespace

SpillingCounts::SpillingCounts(std::size_t memoryBound)
    // A quarter for entries as they come, a quarter to sort them, half for
    // the sorted ones kept.
    : pendingLimit_(std::max<std::size_t>(1, memoryBound / kEntryBytes / 4)),
      keptLimit_(std::max<std::size_t>(1, memoryBound / kEntryBytes / 2)) {
  static_assert(sizeof(Entry) == kEntryBytes);
  pending_.reserve(pendingLimit_);
}

SpillingCounts::~SpillingCounts() = default;

void SpillingCounts::Compact() {
  if (pending_.empty()) return;
  SortPending();
  if (kept_.size() + pending_.size() <= keptLimit_) {
    MergePendingIntoKept();
  } else {
    WriteRun(runs_.size() + 1 >= kMostRuns);
  }
  pending_.clear();
}

void SpillingCounts::SortPending() {
  // Least significant digit first, each pass stable: the kind, then the
  // key's digits up to its highest bit in use. A digit that all entries
  // share takes no pass.
  std::uint64_t keyBits = 0;
  for (const Entry& entry : pending_) keyBits |= entry.key;
  const unsigned keyDigits = (std::bit_width(keyBits) + kDigitBits - 1) / kDigitBits;
  const auto digit = [](const Entry& entry, unsigned d) -> std::size_t {
    if (d == 0) return entry.Kind();
    return static_cast<std::size_t>(entry.key >> ((d - 1) * kDigitBits)) & (kDigitValues - 1);
  };
  scratch_.resize(pending_.size());
  std::array<std::size_t, kDigitValues> starts{};
  for (unsigned d = 0; d <= keyDigits; ++d) {
    starts.fill(0);
    for (const Entry& entry : pending_) ++starts[digit(entry, d)];
    if (std::find(starts.begin(), starts.end(), pending_.size()) != starts.end()) continue;
    std::size_t start = 0;
    for (std::size_t& s : starts) start += std::exchange(s, start);
    for (const Entry& entry : pending_) scratch_[starts[digit(entry, d)]++] = entry;
    pending_.swap(scratch_);
  }
  // One entry per key and kind.
  std::size_t last = 0;
  for (std::size_t i = 1; i < pending_.size(); ++i) {
    if (pending_[i].SameAs(pending_[last]))
      pending_[last].tag += pending_[i].tag & ~std::uint64_t{kKinds - 1};
    else
      pending_[++last] = pending_[i];
  }
  pending_.resize(last + 1);
}

void SpillingCounts::MergePendingIntoKept() {
  // From the back, in place: the kept entries' room grows by the pending ones.
  const std::size_t keptSize = kept_.size();
  kept_.resize(keptSize + pending_.size());
  std::size_t k = keptSize;
  std::size_t p = pending_.size();
  std::size_t to = kept_.size();
  while (p > 0) {
    if (k > 0 && pending_[p - 1].Before(kept_[k - 1])) {
      kept_[--to] = kept_[--k];
    } else if (k > 0 && pending_[p - 1].SameAs(kept_[k - 1])) {
      Entry sum = kept_[--k];
      sum.tag += pending_[--p].tag & ~std::uint64_t{kKinds - 1};
      kept_[--to] = sum;
    } else {
      kept_[--to] = pending_[--p];
    }
  }
  // Entries that were summed left room at the front.
  if (to > k) {
    std::move(kept_.begin() + static_cast<std::ptrdiff_t>(to), kept_.end(),
              kept_.begin() + static_cast<std::ptrdiff_t>(k));
    kept_.resize(kept_.size() - (to - k));
  }
}

void SpillingCounts::WriteRun(bool withRuns) {
  File file(TemporaryFile());
  std::vector<Entry> batch;
  batch.reserve(kReadBatch);
  const auto flush = [&] {
    if (std::fwrite(batch.data(), kEntryBytes, batch.size(), file.get()) != batch.size())
      FileError("could not write it");
    batch.clear();
  };
  MergeAll(withRuns, [&](const Entry& entry) {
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

void SpillingCounts::MergeAll(bool withRuns, const std::function<void(const Entry&)>& put) {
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
  sources.push_back({pending_.data(), pending_.data() + pending_.size(), nullptr});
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
      sum.tag += entry.tag & ~std::uint64_t{kKinds - 1};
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
  if (!pending_.empty()) {
    SortPending();
    if (kept_.size() + pending_.size() <= keptLimit_) {
      MergePendingIntoKept();
      pending_.clear();
    }
  }
  std::array<std::int64_t, kKinds> counts{};
  bool any = false;
  std::uint64_t key = 0;
  MergeAll(true, [&](const Entry& entry) {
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
