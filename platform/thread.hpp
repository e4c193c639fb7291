// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace morvane {

// A thread object created suspended: Start runs Execute on a new thread.
// Synchronize hands a call to the application's main thread and waits for it;
// it may be called from any thread, not only from a TThread. A main thread
// that waits keeps carrying out the synchronised calls queued meanwhile, so a
// thread blocked in Synchronize can always finish.
//
// The owner stops the thread (StopAndWait) before destroying it: by the time
// this class's destructor runs, a derived class's members are gone, and
// Execute may still be using them. Destroying a thread that was started and
// has not ended aborts the program, so a forgotten stop is found at once.
class TThread {
 public:
  TThread() = default;
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Begins Execute on its own thread; only once.
  void Start();
  // Sets the stop request; Execute decides when to honour it.
  void Terminate() { terminated_.store(true); }
  bool Terminated() const { return terminated_.load(); }
  // Waits until Execute has returned (see the class comment).
  void WaitFor();
  // Terminate, then WaitFor: what the owner does before destroying the thread.
  void StopAndWait() {
    Terminate();
    WaitFor();
  }
  // The error that escaped Execute, if any.
  std::exception_ptr FatalException() const { return fatalException_; }

  // Runs call on the main thread and returns when it has run there. An error
  // it throws is thrown again in the caller. On the main thread it runs at once.
  static void Synchronize(const std::function<void()>& call);
  // Carries out the synchronised calls queued so far; main thread only.
  // Returns whether it ran any.
  static bool CheckSynchronize();
  static bool IsMainThread();

 protected:
  virtual void Execute() = 0;

 private:
  void Run();

  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::exception_ptr fatalException_;
};

}  // namespace morvane
