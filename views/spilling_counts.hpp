// SPDX-License-Identifier: MIT
#pragma once

#include "search/parallel/ordered_workers.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace morvane {

// Counts by key and kind, added in any order and read back in ascending
// order of key, then kind. They are kept sorted in memoryBound bytes at
// most; beyond that they go to temporary files as sorted runs, merged when
// they are read. The files are removed from their folder as soon as they
// are made, so that nothing is left behind however the program ends.
class SpillingCounts {
 public:
  static constexpr unsigned kKinds = 8;

  explicit SpillingCounts(std::size_t memoryBound);
  ~SpillingCounts();
  SpillingCounts(const SpillingCounts&) = delete;
  SpillingCounts& operator=(const SpillingCounts&) = delete;

  // kind below kKinds; count positive, and every sum of counts below 2^60.
  void Add(std::uint64_t key, unsigned kind, std::int64_t count) {
    if (pending_.size() == pendingLimit_) HandOnPending();
    pending_.push_back({key, (static_cast<std::uint64_t>(count) << kKindBits) | kind});
  }

  // Hands every key with counts to take, in ascending order, with its counts
  // by kind. Adding afterwards goes on from what was there.
  void Read(const std::function<void(std::uint64_t key, const std::int64_t* counts)>& take);

  // How many runs have gone to files so far.
  std::size_t RunsWritten() const { return runsWritten_.load(); }

 private:
  static constexpr unsigned kKindBits = 3;
  // A count and its kind in one word, so that an entry is 16 bytes.
  struct Entry {
    std::uint64_t key;
    std::uint64_t tag;  // count << kKindBits | kind

    unsigned Kind() const { return static_cast<unsigned>(tag & (kKinds - 1)); }
    std::int64_t Count() const { return static_cast<std::int64_t>(tag >> kKindBits); }
    bool SameAs(const Entry& other) const { return key == other.key && Kind() == other.Kind(); }
    // Adds the count of an entry of the same key and kind.
    void Absorb(const Entry& other) { tag += other.tag & ~std::uint64_t{kKinds - 1}; }
    bool Before(const Entry& other) const {
      return key != other.key ? key < other.key : Kind() < other.Kind();
    }
  };
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  using File = std::unique_ptr<std::FILE, FileCloser>;
  class RunReader;

  // Entries to sort, and the room to sort them in.
  struct Batch {
    std::vector<Entry> entries;
    std::vector<Entry> scratch;
  };
  using Workers = OrderedWorkers<Batch, bool>;

  // Sorts the entries by key and kind, one entry per key and kind.
  static void SortAndSum(std::vector<Entry>& entries, std::vector<Entry>& scratch);
  // Hands the pending entries to a sorter, whose sorted entries go on to
  // the merger.
  void HandOnPending();
  void TakeSortedBatch(Batch& sorted);
  void TakeMergedBatch(Batch& merged);
  // Takes sorted entries in with the kept ones, or onto a new run with
  // them when they would not fit.
  void TakeSorted(const std::vector<Entry>& sorted);
  void MergeIntoKept(const std::vector<Entry>& sorted);
  // Merges the runs (when withRuns), the kept and the sorted entries, one
  // entry per key and kind, in order.
  void MergeAll(bool withRuns, const std::vector<Entry>& sorted,
                const std::function<void(const Entry&)>& put);
  void WriteRun(bool withRuns, const std::vector<Entry>& sorted);

  const std::size_t pendingLimit_;
  const std::size_t keptLimit_;
  std::vector<Entry> pending_;  // as they came
  // Sorted, one entry per key and kind; the merger's while batches are in
  // flight, and so are the runs.
  std::vector<Entry> kept_;
  std::vector<File> runs_;  // each sorted, one entry per key and kind
  std::atomic<std::size_t> runsWritten_{0};
  // Sorting is most of the cost of a count, merging the rest: both go on
  // beside the caller's thread, which only gathers the entries. Batches are
  // sorted side by side, and merged one after another by the one merger.
  std::vector<std::vector<Entry>> spareEntries_;  // room that serves again
  std::vector<std::vector<Entry>> spareScratch_;
  Workers merger_;
  Workers sorters_;
};

}  // namespace morvane
