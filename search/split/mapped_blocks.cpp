// SPDX-License-Identifier: MIT
#include "search/split/mapped_blocks.hpp"

#if defined(__unix__) && !defined(__EMSCRIPTEN__)

#include <algorithm>
#include <mutex>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace morvane {
namespace {

// Freed blocks kept for reuse: a block's pages, once touched, cost a fault
// each, and many threads mapping and faulting at once wait on each other.
constexpr std::size_t kKeptBlocks = 4;

struct KeptBlocks {
  std::mutex mutex;
  std::vector<std::pair<void*, std::size_t>> blocks;  // and their sizes
};

KeptBlocks& Kept() {
  static KeptBlocks kept;
  return kept;
}

}  // namespace

void* TakeMappedBlock(std::size_t bytes) {
  {
    KeptBlocks& kept = Kept();
    const std::lock_guard lock(kept.mutex);
    const auto same = std::find_if(kept.blocks.begin(), kept.blocks.end(),
                                   [bytes](const auto& block) { return block.second == bytes; });
    if (same != kept.blocks.end()) {
      void* const block = same->first;
      kept.blocks.erase(same);
      return block;
    }
  }
  void* const block =
      mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void GiveBackMappedBlock(void* block, std::size_t bytes) {
  {
    KeptBlocks& kept = Kept();
    const std::lock_guard lock(kept.mutex);
    if (kept.blocks.size() < kKeptBlocks) {
      kept.blocks.emplace_back(block, bytes);
      return;
    }
  }
  munmap(block, bytes);
}

}  // namespace morvane

#else

namespace morvane {

void* TakeMappedBlock(std::size_t bytes) { return ::operator new(bytes); }
void GiveBackMappedBlock(void* block, std::size_t bytes) { ::operator delete(block, bytes); }

}  // namespace morvane

#endif
