// SPDX-License-Identifier: MIT
#pragma once

// Hand-offs that ThreadSanitizer cannot see, because the libraries that carry
// them (the task scheduler, the window toolkit's event queue) are not built
// with it, are made visible here: everything a thread did before
// HappensBefore(p) is seen by a thread after a later HappensAfter(p).
// In every other build both are empty.

#if defined(__SANITIZE_THREAD__)
#define MORVANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MORVANE_THREAD_SANITIZER 1
#endif
#endif

#ifdef MORVANE_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace morvane {

inline void HappensBefore([[maybe_unused]] const void* handOff) {
#ifdef MORVANE_THREAD_SANITIZER
  __tsan_release(const_cast<void*>(handOff));
#endif
}

inline void HappensAfter([[maybe_unused]] const void* handOff) {
#ifdef MORVANE_THREAD_SANITIZER
  __tsan_acquire(const_cast<void*>(handOff));
#endif
}

}  // namespace morvane
