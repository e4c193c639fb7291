// SPDX-License-Identifier: MIT
#include "ui/vych_thread.hpp"

#include "search/search_run.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace morvane {

void vych_thread::Execute() {
  const unsigned threadCount = std::max(1u, std::thread::hardware_concurrency());
  while (!Terminated()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!host_.RunWanted()) continue;
    host_.NoteRunStart();
    try {
      RunSearch(host_.Window(), threadCount);
    } catch (...) {
      // The worker stays alive for the next start.
      const std::exception_ptr error = std::current_exception();
      Synchronize([this, &error] { host_.RunFailed(error); });
    }
  }
}

}  // namespace morvane
