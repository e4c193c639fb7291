// SPDX-License-Identifier: MIT
#pragma once

#include "search/parallel/ordered_workers.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace morvane {

// Counts by key and kind, added in any order and read back in ascending
// order of key, then kind, in memoryBound bytes at most. Keys are spread by
// their hash over shards, each counting in a table of its own, on up to
// `threads` threads; a full table keeps its most counted keys and hands the
// rest to a temporary file as a sorted run, so that a key with many hits
// mostly stays in memory and one with few goes to a file once. The files are
// removed from their folder as soon as they are made, so that nothing is
// left behind however the program ends.
class SpillingCounts {
 public:
  static constexpr unsigned kKinds = 8;
  using Take = std::function<void(std::uint64_t key, const std::int64_t* counts)>;

  explicit SpillingCounts(std::size_t memoryBound, unsigned threads = kShards);
  ~SpillingCounts();
  SpillingCounts(const SpillingCounts&) = delete;
  SpillingCounts& operator=(const SpillingCounts&) = delete;

  // kind below kKinds; count positive, and every sum of counts below 2^60.
  void Add(std::uint64_t key, unsigned kind, std::int64_t count) {
    const Entry entry{key, (static_cast<std::uint64_t>(count) << kKindBits) | kind};
    const unsigned shard = ShardOf(entry);
    std::vector<Entry>& pending = pending_[shard];
    pending.push_back(entry);
    if (pending.size() == batchSize_) HandOn(shard);
  }

  // Hands every key with counts to take, in ascending order, with its counts
  // by kind. Adding afterwards goes on from what was there.
  void Read(const Take& take);

  // Reading in parts, side by side: Finish, then ReadPart from any thread,
  // until more is added.
  void Finish();
  // Where parts of about `keysPerPart` keys begin: the first key of each
  // part but the first, ascending.
  std::vector<std::uint64_t> PartStarts(std::size_t keysPerPart) const;
  // As Read, for the keys from first to last.
  void ReadPart(std::uint64_t first, std::uint64_t last, const Take& take) const;

  // How many runs have gone to files so far.
  std::size_t RunsWritten() const { return runsWritten_.load(); }

 private:
  static constexpr unsigned kKindBits = 3;
  static constexpr unsigned kShardBits = 3;
  static constexpr unsigned kShards = 1u << kShardBits;

  // A count and its kind in one word, so that an entry is 16 bytes; a tag of
  // 0 (no count) marks a free slot of a table.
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
  class RunWriter;
  class Shard;

  // Entries for a shard to count; or, when finish, the word to end with one
  // sorted run of everything it counted.
  struct Job {
    std::vector<Entry> entries;
    unsigned shard = 0;
    bool finish = false;
  };
  using Worker = OrderedWorkers<Job, bool>;

  // Mixes every bit of the key and the kind into the high ones and the low
  // ones: the shard takes the first, the slot in its table the others.
  static std::uint64_t Hash(const Entry& entry) {
    const std::uint64_t mixed =
        (entry.key ^ (entry.Kind() * 0x9E3779B97F4A7C15u)) * 0xD6E8FEB86659FD93u;
    return mixed ^ (mixed >> 32);
  }
  static unsigned ShardOf(const Entry& entry) {
    return static_cast<unsigned>(Hash(entry) >> (64 - kShardBits));
  }
  // Merges sorted sources, each with one entry per key and kind, summing the
  // equal entries of different sources, up to the last key.
  template <class Put>
  static void MergeRuns(std::span<const Entry> sorted, std::vector<RunReader>& runs,
                        std::uint64_t last, Put&& put);

  void HandOn(unsigned shard);
  void Give(unsigned shard, Job job);
  // A job's room, kept for the batches to come.
  void Recycle(Job& done);

  const std::size_t batchSize_;
  std::atomic<std::size_t> runsWritten_{0};
  std::vector<std::vector<Entry>> pending_;  // by shard, as they came
  std::vector<std::vector<Entry>> spare_;    // room that serves again
  std::vector<std::unique_ptr<Shard>> shards_;
  std::vector<std::unique_ptr<Worker>> workers_;  // shard s's is s % their number
};

}  // namespace morvane
