// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace morvane {

// Jobs done on threads of their own, their results handed back on the
// thread that gives the jobs, in the order it gave them, each with its job
// (so that what the job holds can serve again). At most `inFlight` jobs wait
// or run at once: giving more waits for the oldest. The serial build does
// each job as it is given, on the giving thread.
//
// Threads of their own, not the scheduler's: the jobs are given from inside
// a run that keeps the scheduler's threads busy, and must not wait for one.
#if MORVANE_SERIAL_THREADS
template <class Job, class Result>
class OrderedWorkers {
 public:
  using Work = std::function<Result(Job&)>;
  using Take = std::function<void(Result&, Job&)>;

  OrderedWorkers(unsigned /*threads*/, std::size_t /*inFlight*/, Work work)
      : work_(std::move(work)) {}

  // A job that throws rethrows here, in its turn.
  void Give(Job job, const Take& take) {
    Result result = work_(job);
    take(result, job);
  }
  void TakeReady(const Take&) {}
  void Drain(const Take&) {}

 private:
  const Work work_;
};
#else
template <class Job, class Result>
class OrderedWorkers {
 public:
  using Work = std::function<Result(Job&)>;
  using Take = std::function<void(Result&, Job&)>;

  // threads: at least one.
  OrderedWorkers(unsigned threads, std::size_t inFlight, Work work)
      : inFlight_(inFlight), work_(std::move(work)) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
  }
  // Stops the threads; jobs not yet done are dropped.
  ~OrderedWorkers() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    jobReady_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedWorkers(const OrderedWorkers&) = delete;
  OrderedWorkers& operator=(const OrderedWorkers&) = delete;

  // Hands over a job, then takes every result that is ready, in order.
  void Give(Job job, const Take& take) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      jobs_.emplace_back(given_++, std::move(job));
    }
    jobReady_.notify_one();
    TakeReady(take, inFlight_);
  }
  // Takes the results that are ready, without waiting.
  void TakeReady(const Take& take) { TakeReady(take, SIZE_MAX); }
  // Waits for every job given and takes its result, in order.
  void Drain(const Take& take) { TakeReady(take, 0); }

 private:
  struct Done {
    Job job;
    std::optional<Result> result;
    std::exception_ptr error;
  };

  // Takes results in order while they are ready, and waits for them while
  // more than `waiting` jobs are left. A job that threw rethrows here.
  void TakeReady(const Take& take, std::size_t waiting) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      const auto ready = done_.find(taken_);
      if (ready == done_.end()) {
        if (given_ - taken_ <= waiting) return;
        resultReady_.wait(lock);
        continue;
      }
      Done done = std::move(ready->second);
      done_.erase(ready);
      ++taken_;
      lock.unlock();
      if (done.error) std::rethrow_exception(done.error);
      take(*done.result, done.job);
      lock.lock();
    }
  }

  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      jobReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      auto [number, job] = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      Done done{std::move(job), std::nullopt, nullptr};
      try {
        done.result.emplace(work_(done.job));
      } catch (...) {
        done.error = std::current_exception();
      }
      lock.lock();
      done_.emplace(number, std::move(done));
      resultReady_.notify_all();
    }
  }

  const std::size_t inFlight_;
  const Work work_;
  std::mutex mutex_;
  std::condition_variable jobReady_;
  std::condition_variable resultReady_;
  std::deque<std::pair<std::uint64_t, Job> > jobs_;  // by the order they were given
  std::map<std::uint64_t, Done> done_;
  std::uint64_t given_ = 0;
  std::uint64_t taken_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
#endif

}  // namespace morvane
