// SPDX-License-Identifier: MIT
#pragma once

#include "platform/race_annotations.hpp"

#if MORVANE_SERIAL_THREADS
#include <mutex>
#else
#include <tbb/collaborative_call_once.h>
#include <tbb/task_group.h>
#endif

namespace morvane {

// A job done once, by the first thread that needs what it makes. Threads
// that need it while it runs take on the work of its parallel loops instead
// of idling, and go on once it is done. The serial build, whose threads
// are the caller's own if any, waits for it. A job that throws is tried
// again by the next call.
class OnceSideBySide {
 public:
  template <class Job>
  void Do(Job&& job) {
#if MORVANE_SERIAL_THREADS
    std::call_once(flag_, job);
#else
    tbb::collaborative_call_once(flag_, [&] {
      // Its loops in a context of their own: cancelled with the caller's
      // (an exception beside it), they would leave the job half done.
      tbb::task_group_context own(tbb::task_group_context::isolated);
      tbb::task_group group(own);
      group.run_and_wait(job);
      HappensBefore(this);
    });
    HappensAfter(this);
#endif
  }

 private:
#if MORVANE_SERIAL_THREADS
  std::once_flag flag_;
#else
  tbb::collaborative_once_flag flag_;
#endif
};

}  // namespace morvane
