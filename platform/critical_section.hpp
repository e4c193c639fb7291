// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>

namespace morvane {

// A lock taken and released explicitly.
class TCriticalSection {
 public:
  void Acquire() { mutex_.lock(); }
  void Release() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

}  // namespace morvane
