// SPDX-License-Identifier: MIT
#include "ui/vych_thread.hpp"

#include "search/search_run.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

namespace morvane {

void vych_thread::Execute() {
  const unsigned threadCount = std::max(1u, std::thread::hardware_concurrency());
  while (!Terminated()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!host_.RunWanted()) continue;
    host_.NoteRunStart();
    std::exception_ptr error;
    try {
      RunSearch(host_.Window(), threadCount);
    } catch (...) {
      error = std::current_exception();
    }
    // The worker stays alive for the next start. The error is handed over
    // whole: the window's thread alone holds it then, and frees it.
    if (error) Synchronize([this, &error] { host_.RunFailed(std::move(error)); });
  }
}

}  // namespace morvane
