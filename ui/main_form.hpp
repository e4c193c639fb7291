// SPDX-License-Identifier: MIT
#pragma once

// Data flow: the row list names a template; a start click turns the window
// to running and sets Running; the worker (vych_thread) sees the flag and
// calls RunSearch, which takes the row, the inputs and the option boxes once
// (BeginRun), runs the passes on every core and hands their hits, counters
// and progress back here in sign-code order through the SearchWindow calls.
// Lines, counters and progress are collected and applied on the window's
// thread in batches (CatchUp), in order, at most every few dozen milliseconds;
// lines that the 10000-line rule would clear again are dropped on the way.
// A start, a stop and the emptying of the list are each one step with taking
// what the search has sent (PendingWindowUpdates), so a stopped run hands
// nothing off. Every other call is synchronised.

#include "platform/critical_section.hpp"
#include "platform/form.hpp"
#include "search/search_window.hpp"
#include "search/text_buffer.hpp"
#include "ui/run_host.hpp"
#include "ui/window_updates.hpp"
#include "ui_MainForm.h"

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace morvane {

class vych_thread;

class TMainForm : public TForm, public Ui_TMainForm, public SearchWindow {
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Window operations, on the window's thread.
  void SetRunState(bool running);
  void ShowProgress();

  // Event handlers.
  void StartButtonClick(QObject* Sender);
  void MemoDblClick(QObject* Sender);
  void CB_PrimerChange(QObject* Sender);
  void FormCreate(QObject* Sender);
  void FormClose(QObject* Sender, TCloseAction& Action);
  void FormDestroy(QObject* Sender);

  // The window as the search sees it; callable from any thread.
  RunRequest BeginRun() override;
  void SetYearText(const std::string& text) override;
  void SetToleranceText(const std::string& text) override;
  void SetCounter(Counter counter, std::int64_t value) override;
  void AppendLine(const std::string& line) override;
  void AppendHits(const HitLines& hits, HitCounts& counts) override;
  bool IsRunning() override;
  bool ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) override;
  void EndRun() override;

 protected:
  void DoClose(TCloseAction& action) override;

 private:
  // Tests read the state below through it (tests/gui), and nothing else.
  friend class MainFormProbe;

  // Shared state. The run works on its own copy of the template; the
  // window's copy follows the row list, and the run's start reloads it.
  std::unique_ptr<vych_thread> SearchThread;
  std::atomic<bool> Running{false};
  std::unique_ptr<TCriticalSection> StartLock;
  std::int64_t TotalVariants = 0;
  std::int64_t EvaluatedShown = 0;
  std::uint16_t TemplateLength = 0;
  TextBuffer TemplateText{};

  // The window as the worker sees it. A member of its own rather than a base
  // of the form: it is complete before the worker starts, while a class
  // derived from the form is still being built around it.
  class WorkerHost final : public RunHost {
   public:
    explicit WorkerHost(TMainForm& form) : form_(form) {}
    bool RunWanted() const override { return form_.Running.load(); }
    void NoteRunStart() override { form_.NoteRunStart(); }
    SearchWindow& Window() override { return form_; }
    void RunFailed(std::exception_ptr error) override { form_.RunFailed(error); }

   private:
    TMainForm& form_;
  };

  void NoteRunStart() { WorkerRun.store(Pending.FollowedRun()); }
  // The window goes back to idle; the error box shows the error once the
  // current call has returned.
  void RunFailed(std::exception_ptr error);
  // Stops the worker and waits for it, carrying out its window calls meanwhile.
  void StopSearchThread();
  void PlaceOnScreen();
  // Applies what the search has sent since the last time (window's thread).
  // Every handler catches up first, so it acts on the window as it would
  // stand had each update been applied at once.
  void CatchUp();
  // Wakes the window's thread for lines just added, or waits for it when
  // too many are waiting.
  void LinesAdded(const PendingWindowUpdates::Added& added);
  // Applies updates taken from Pending, every line shown at once.
  void ShowAll(WindowUpdates updates);
  // Has the window's thread catch up soon, without waiting for it.
  void WakeToCatchUp();
  // Catches up now, or once the interval since the last time is over; the
  // list then gets its new lines a slice per event-loop turn.
  void CatchUpSoon();
  void CatchUpInSlices();
  // Applies what was taken from Pending: the counters and the progress shown
  // at once, the lines kept back as unshown.
  void ApplyUpdates(WindowUpdates updates);
  void ShowUnshownLines(std::size_t atMost);
  // The lines of the list, those not yet shown included.
  std::size_t ListLinesNow() const;

  PendingWindowUpdates Pending;
  QTimer CatchUpTimer;
  QElapsedTimer SinceCatchUp;
  // Lines taken for the list and not yet in it: Unshown from UnshownFrom,
  // one after another, each but the last ending in '\n'.
  std::string Unshown;
  std::size_t UnshownFrom = 0;
  std::size_t UnshownLines = 0;
  QTimer ShowTimer;
  // The run the worker is on; every call of the search is made for it.
  std::atomic<RunNumber> WorkerRun{0};
  WorkerHost WorkerView{*this};
};

// The program's main window, set by the application when it creates it.
extern TMainForm* MainForm;

}  // namespace morvane
