// SPDX-License-Identifier: MIT
#pragma once

#include "platform/race_annotations.hpp"

#if !MORVANE_SERIAL_THREADS
#include <tbb/collaborative_call_once.h>
#endif

namespace morvane {

// A job done once, by the first thread that needs what it makes. Threads
// that need it while it runs take on the work of its parallel loops instead
// of idling, and go on once it is done. The serial build does it on the
// first call. A job that throws is tried again by the next call.
class OnceSideBySide {
 public:
  template <class Job>
  void Do(Job&& job) {
#if MORVANE_SERIAL_THREADS
    if (done_) return;
    job();
    done_ = true;
#else
    tbb::collaborative_call_once(flag_, [&] {
      job();
      HappensBefore(this);
    });
    HappensAfter(this);
#endif
  }

 private:
#if MORVANE_SERIAL_THREADS
  bool done_ = false;
#else
  tbb::collaborative_once_flag flag_;
#endif
};

}  // namespace morvane
