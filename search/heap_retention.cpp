// SPDX-License-Identifier: MIT
#include "search/heap_retention.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace morvane {

void ReturnLargeBlocksWhenFreed() {
#ifdef __GLIBC__
  // A fixed threshold is never raised.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

}  // namespace morvane
