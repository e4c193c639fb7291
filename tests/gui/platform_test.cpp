// SPDX-License-Identifier: MIT
// The platform layer beneath the window: threads and their synchronised
// calls, calls posted to the main thread, the application object and its
// error box.

#include "gui_support.hpp"
#include "platform/application.hpp"
#include "platform/exception.hpp"
#include "platform/posted_call.hpp"
#include "platform/thread.hpp"
#include "search/search_run.hpp"
#include "tests/support/recording_window.hpp"
#include "tests/support/run_requests.hpp"
#include "ui/main_form.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace morvane {
namespace {

using gui_test::ProcessEventsUntil;

// Calls Synchronize in a loop from its own thread and from helper threads
// that are no TThread, as the engine's pipeline threads are.
class SyncingThread : public TThread {
 public:
  SyncingThread(int helpers, std::atomic<int>& ranOnMain, std::atomic<int>& ranElsewhere)
      : helpers_(helpers), ranOnMain_(ranOnMain), ranElsewhere_(ranElsewhere) {}

  std::atomic<int> issued{0};

 protected:
  void Execute() override {
    std::vector<std::thread> helpers;
    for (int i = 0; i < helpers_; ++i)
      helpers.emplace_back([this] {
        while (!Terminated()) Call();
      });
    while (!Terminated()) Call();
    for (std::thread& helper : helpers) helper.join();
  }

 private:
  void Call() {
    issued.fetch_add(1);
    Synchronize([this] { (IsMainThread() ? ranOnMain_ : ranElsewhere_).fetch_add(1); });
  }

  int helpers_;
  std::atomic<int>& ranOnMain_;
  std::atomic<int>& ranElsewhere_;
};

TEST(ThreadTest, CreatedSuspendedRunsOnlyAfterStart) {
  struct Counting : TThread {
    explicit Counting(std::atomic<int>& runs) : runs_(runs) {}
    void Execute() override { runs_.fetch_add(1); }
    std::atomic<int>& runs_;
  };
  std::atomic<int> runs{0};
  // Never started: had it a thread, destroying it would wait for that thread
  // (or abort while it still ran), so by now Execute would have run.
  { Counting never(runs); }
  EXPECT_EQ(runs.load(), 0);

  Counting thread(runs);
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_THROW(thread.Start(), std::logic_error);
}

// Its members would be gone while Execute still ran: the owner must stop it.
TEST(ThreadDeathTest, DestroyingAThreadThatStillRunsAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Spinning : TThread {
    void Execute() override {
      while (!Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  EXPECT_DEATH(
      {
        Spinning thread;
        thread.Start();
      },
      "");
  // Stopped by its owner, the same thread goes quietly.
  Spinning thread;
  thread.Start();
  thread.StopAndWait();
}

TEST(ThreadTest, SynchronisedCallsFromManyThreadsRunOnTheMainThread) {
  std::atomic<int> onMain{0}, elsewhere{0};
  SyncingThread thread(3, onMain, elsewhere);
  thread.Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return onMain.load() >= 2000; }));
  thread.Terminate();
  thread.WaitFor();
  EXPECT_EQ(elsewhere.load(), 0);
  EXPECT_EQ(onMain.load(), thread.issued.load());
}

TEST(ThreadTest, WaitingForThreadsBlockedInSynchronizeCarriesTheirCallsOut) {
  std::atomic<int> onMain{0}, elsewhere{0};
  SyncingThread thread(2, onMain, elsewhere);
  thread.Start();
  // No event loop runs here: each of the three threads issues one call and
  // blocks in it, and only the wait can let them go on.
  while (thread.issued.load() < 3) std::this_thread::yield();
  thread.Terminate();
  thread.WaitFor();
  EXPECT_EQ(thread.issued.load(), 3);
  EXPECT_EQ(onMain.load(), 3);
  EXPECT_EQ(elsewhere.load(), 0);
}

TEST(ThreadTest, WaitingRightAfterTheStartCarriesEveryCallOutAndNeverDeadlocks) {
  // The threads may have issued no call yet, or be blocked in one, or about
  // to issue one: every call issued is carried out.
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> onMain{0}, elsewhere{0};
    SyncingThread thread(2, onMain, elsewhere);
    thread.Start();
    thread.Terminate();
    thread.WaitFor();
    EXPECT_EQ(onMain.load(), thread.issued.load()) << "round " << round;
    EXPECT_EQ(elsewhere.load(), 0) << "round " << round;
  }
}

TEST(ThreadTest, ErrorInASynchronisedCallIsThrownInTheCaller) {
  struct Failing : TThread {
    void Execute() override {
      try {
        Synchronize([] { throw EConvertError("bad text"); });
      } catch (const EConvertError& error) {
        caught = error.what();
      }
      Synchronize([] { throw Exception("escapes Execute"); });
    }
    std::string caught;
  } thread;
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(thread.caught, "bad text");
  ASSERT_TRUE(thread.FatalException());
  EXPECT_EQ(ExceptionMessage(thread.FatalException()), "escapes Execute");
}

TEST(ThreadTest, SynchronizeOnTheMainThreadRunsAtOnce) {
  bool ran = false;
  TThread::Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
}

// Records every error box shown while it lives, and closes it.
class ErrorBoxWatcher {
 public:
  ErrorBoxWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        titles.push_back(box->windowTitle().toStdString());
        texts.push_back(box->text().toStdString());
        box->accept();
      }
    });
    timer_.start(10);
  }
  std::vector<std::string> titles, texts;

 private:
  QTimer timer_;
};

TEST(PostedCallTest, RunsOnTheMainThreadInPostingOrderUnlessItsReceiverIsGone) {
  QObject receiver;
  auto doomed = std::make_unique<QObject>();
  std::vector<int> ran;  // touched on the main thread only
  std::atomic<bool> offMain{false};
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i)
      PostCall(&receiver, [&, i] {
        if (!TThread::IsMainThread()) offMain.store(true);
        ran.push_back(i);
      });
    PostCall(doomed.get(), [&] { ran.push_back(-1); });
    // In posting order, so the doomed call's turn is over once this has run.
    PostCall(&receiver, [&] { ran.push_back(100); });
  });
  poster.join();
  doomed.reset();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !ran.empty() && ran.back() == 100; }));

  std::vector<int> expected(101);
  for (int i = 0; i <= 100; ++i) expected[i] = i;
  EXPECT_EQ(ran, expected);
  EXPECT_FALSE(offMain.load());
}

TEST(ApplicationTest, RunEndsWhenTheMainFormIsClosedDuringARun) {
  ASSERT_NE(Application, nullptr);
  ErrorBoxWatcher boxes;
  // The first pass of the run, as the engine sends it.
  const gui_test::WindowInputs inputs{4, "2020", "20", {true, false, false, true}};
  test_support::RecordingWindow firstPass(
      test_support::MakeRequest(inputs.rowItem, inputs.year, inputs.tolerance, inputs.boxes));
  firstPass.StopAfterRunningChecks(0);
  RunSearch(firstPass, 1);

  // The application forgets its forms through the reference when it ends.
  static gui_test::HoldingForm* created = nullptr;
  Application->CreateForm(created);
  ASSERT_NE(created, nullptr);
  gui_test::HoldingForm& form = *created;
  gui_test::EnterInputs(form, inputs);
  // Held once its first pass is over, so the close meets a run.
  form.HoldAt({gui_test::RunPoint::kHandOff, 1});

  // An error in an event handler is shown and the loop goes on.
  QTimer::singleShot(0, &form, [] { throw Exception("handler failed"); });
  QTimer::singleShot(0, &form, [&form] { form.StartButton->click(); });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &form, [&form] {
    if (form.Held()) form.close();
  });
  poll.start(5);
  Application->Run();

  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(MainFormProbe::HoldsWorker(form));
  EXPECT_FALSE(MainFormProbe::RunFlag(form));
  EXPECT_EQ(gui_test::MemoLines(form), firstPass.Lines());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "handler failed");
  EXPECT_EQ(boxes.titles[0], gui_test::kTitle);
}

}  // namespace
}  // namespace morvane
