// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <new>

namespace morvane {

// Blocks of a MiB or more mapped from the system, shared by every thread: a
// few freed ones are kept for the next of their size, the rest handed back.
// The split engine's ranges hold their keys in such blocks, made on one
// thread and freed on another; from the C library's heaps, the freed blocks
// stayed in every thread's heap, and a wide window's run of lines peaked at
// twice the memory its keys took. Where nothing is mapped (the browser), the
// blocks are the heap's.
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
inline constexpr bool kBlocksMapped = true;
#else
inline constexpr bool kBlocksMapped = false;
#endif
void* TakeMappedBlock(std::size_t bytes);
void GiveBackMappedBlock(void* block, std::size_t bytes);
inline constexpr std::size_t kLeastMappedBlock = std::size_t{1} << 20;

template <class T>
struct MappedBlockAllocator {
  using value_type = T;

  MappedBlockAllocator() = default;
  template <class U>
  MappedBlockAllocator(const MappedBlockAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kLeastMappedBlock) return static_cast<T*>(TakeMappedBlock(bytes));
    return static_cast<T*>(::operator new (bytes, std::align_val_t{alignof(T)}));
  }
  void deallocate(T* block, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kLeastMappedBlock) {
      GiveBackMappedBlock(block, bytes);
      return;
    }
    // Unsized: clang builds without sized deallocation unless told.
    ::operator delete (block, std::align_val_t{alignof(T)});
  }

  friend bool operator==(const MappedBlockAllocator&, const MappedBlockAllocator&) { return true; }
};

}  // namespace morvane
