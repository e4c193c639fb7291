#pragma once

#include <mutex>

// A lock taken and released explicitly.
class TCriticalSection {
 public:
  void Acquire() { mutex_.lock(); }
  void Release() { mutex_.unlock(); }
  void Enter() { Acquire(); }
  void Leave() { Release(); }

 private:
  std::mutex mutex_;
};
