// SPDX-License-Identifier: MIT
#include "thread.hpp"

#include "posted_call.hpp"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace morvane {

namespace {

struct PendingCall {
  const std::function<void()>* call = nullptr;
  std::exception_ptr error;
  bool done = false;
};

// Calls queued for the main thread. One condition serves both sides: callers
// wait for their call to be done, a waiting main thread waits for a new call
// or for a thread's end.
std::mutex queueMutex;
std::condition_variable queueChanged;
std::deque<PendingCall*> queue;

}  // namespace

TThread::~TThread() {
  if (!thread_.joinable()) return;
  // Execute may still be using members of the derived class, already gone.
  if (!finished_.load()) std::terminate();
  thread_.join();
}

void TThread::Start() {
  if (thread_.joinable() || finished_.load()) throw std::logic_error("TThread started twice");
  thread_ = std::thread([this] { Run(); });
}

void TThread::Run() {
  try {
    Execute();
  } catch (...) {
    fatalException_ = std::current_exception();
  }
  {
    std::lock_guard lock(queueMutex);
    finished_.store(true);
  }
  queueChanged.notify_all();
}

void TThread::WaitFor() {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id())
    throw std::logic_error("TThread waits for itself");
  if (IsMainThread()) {
    for (;;) {
      {
        std::unique_lock lock(queueMutex);
        queueChanged.wait(lock, [this] { return finished_.load() || !queue.empty(); });
        if (finished_.load() && queue.empty()) break;
      }
      CheckSynchronize();
    }
  }
  thread_.join();
}

bool TThread::IsMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void TThread::Synchronize(const std::function<void()>& call) {
  if (IsMainThread()) {
    call();
    return;
  }
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) throw std::logic_error("Synchronize without an application");

  PendingCall pending;
  pending.call = &call;
  {
    std::lock_guard lock(queueMutex);
    queue.push_back(&pending);
  }
  // Wakes a main thread that waits in WaitFor, and one that runs its event loop.
  queueChanged.notify_all();
  PostCall(app, [] { CheckSynchronize(); });
  std::unique_lock lock(queueMutex);
  queueChanged.wait(lock, [&pending] { return pending.done; });
  if (pending.error) std::rethrow_exception(pending.error);
}

bool TThread::CheckSynchronize() {
  if (!IsMainThread()) throw std::logic_error("CheckSynchronize off the main thread");
  bool ranAny = false;
  for (;;) {
    PendingCall* pending = nullptr;
    {
      std::lock_guard lock(queueMutex);
      if (queue.empty()) return ranAny;
      pending = queue.front();
      queue.pop_front();
    }
    std::exception_ptr error;
    try {
      (*pending->call)();
    } catch (...) {
      error = std::current_exception();
    }
    {
      // Moved, not copied: the caller's thread then holds the error's last
      // reference and frees it after its own last use.
      std::lock_guard lock(queueMutex);
      pending->error = std::move(error);
      pending->done = true;
    }
    queueChanged.notify_all();
    ranAny = true;
  }
}

}  // namespace morvane
