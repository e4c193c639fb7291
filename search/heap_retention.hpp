// SPDX-License-Identifier: MIT
#pragma once

namespace morvane {

// Has the C library hand large freed blocks back to the system at once. The
// split engine's ranges hold their keys in blocks of megabytes, made on one
// thread and freed on another; glibc raises its threshold for mapping blocks
// to the largest it has freed, after which such blocks stay in each thread's
// heap, and a wide window's run peaked near twice its memory. A program
// calls this once, before its first run.
void ReturnLargeBlocksWhenFreed();

}  // namespace morvane
