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
  struct Flagging : TThread {
    void Execute() override { ran.store(true); }
    std::atomic<bool> ran{false};
  } thread;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(thread.ran.load());
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.ran.load());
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

TEST(ThreadTest, DestroyingWhileCallsAreQueuedCarriesThemOutAndNeverDeadlocks) {
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> onMain{0}, elsewhere{0};
    int issued = 0;
    {
      SyncingThread thread(2, onMain, elsewhere);
      thread.Start();
      // No event loop runs here: the threads soon block in Synchronize, and
      // only the waiting destructor can let them go on.
      std::this_thread::sleep_for(std::chrono::milliseconds(round % 5));
      thread.Terminate();
      thread.WaitFor();
      issued = thread.issued.load();
    }
    EXPECT_EQ(onMain.load(), issued) << "round " << round;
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
  });
  poster.join();
  doomed.reset();
  ASSERT_TRUE(ProcessEventsUntil([&] { return ran.size() >= 100; }));
  gui_test::ProcessEventsFor(std::chrono::milliseconds(50));

  std::vector<int> expected(100);
  for (int i = 0; i < 100; ++i) expected[i] = i;
  EXPECT_EQ(ran, expected);
  EXPECT_FALSE(offMain.load());
}

TEST(ApplicationTest, RunEndsWhenTheMainFormIsClosedDuringARun) {
  ASSERT_NE(Application, nullptr);
  ErrorBoxWatcher boxes;
  ASSERT_EQ(MainForm, nullptr);
  Application->CreateForm(MainForm);
  ASSERT_NE(MainForm, nullptr);
  TMainForm& form = *MainForm;
  // Long enough to be closed during it: hits in a large share of its
  // candidates keep it on the compiled pass.
  gui_test::EnterInputs(form, {0, "2020", "2020", {true, false, false, true}});

  // An error in an event handler is shown and the loop goes on.
  QTimer::singleShot(0, &form, [] { throw Exception("handler failed"); });
  QTimer::singleShot(20, &form, [&form] { form.StartButton->click(); });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &form, [&form] {
    if (form.EvaluatedShown > 0) form.close();
  });
  poll.start(5);
  Application->Run();

  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.SearchThread, nullptr);
  EXPECT_FALSE(form.Running.load());
  const std::vector<std::string> lines = gui_test::MemoLines(form);
  EXPECT_EQ(std::find(lines.begin(), lines.end(), morvane::kClosingLine), lines.end());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "handler failed");
  EXPECT_EQ(boxes.titles[0], gui_test::kTitle);
}

}  // namespace
}  // namespace morvane
