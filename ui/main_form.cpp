// SPDX-License-Identifier: MIT
#include "main_form.hpp"

#include "platform/application.hpp"
#include "platform/posted_call.hpp"
#include "platform/text_conversions.hpp"
#include "platform/thread.hpp"
#include "search/expression_templates.hpp"
#include "search/search_run.hpp"
#include "ui/vych_thread.hpp"
#include "ui/window_font.hpp"

#include <QGuiApplication>
#include <QScreen>

#include <stdexcept>
#include <utility>

namespace morvane {

TMainForm* MainForm = nullptr;

namespace {

constexpr const char* kIdleCaption = "Запуск перебора вариантов";
constexpr const char* kRunningCaption = "Прервать перебор вариантов";
// Lines waiting for the window beyond which the search waits for it. What
// waits is at most the list's worth plus the lines of the pass under way, so
// only a pass of thousands of hits ever waits.
constexpr std::size_t kMaxPendingLines = 2 * kListLineLimit;
// The window takes what the search sends at most this often: every batch
// then spans many passes, and what a later clearing of the list would remove
// is dropped before the list is ever given it.
constexpr int kCatchUpIntervalMs = 40;
// Lines the list gets per event-loop turn between catch-ups: a few
// milliseconds of the text widget's time.
constexpr std::size_t kLinesPerTurn = 2000;

TStaticText& CounterLabel(TMainForm& form, Counter counter) {
  switch (counter) {
    case Counter::SignCombinations:
      return *form.Token_St;
    case Counter::FactorialCombinations:
      return *form.Factorial_St;
    case Counter::Candidates:
      return *form.ValCount;
    case Counter::Placements:
      return *form.Hook_Count_St;
    case Counter::OnePairHits:
      return *form.OnePair_ST;
    case Counter::TwoPairHits:
      return *form.TwoPair_ST;
    case Counter::ThreePairHits:
      return *form.Three_Pair_ST;
    case Counter::FactorialHits:
      return *form.Fact_ST;
  }
  throw std::out_of_range("no such counter");
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : TForm(parent) {
  setupUi(this);
  setFont(WindowFont());
  SetClientSize(818, 311);
  PlaceOnScreen();

  connect(StartButton, &QPushButton::clicked, this, [this] { StartButtonClick(StartButton); });
  connect(Memo, &TMemo::doubleClicked, this, [this] { MemoDblClick(Memo); });
  connect(CB_Primer, &QComboBox::currentIndexChanged, this, [this] { CB_PrimerChange(CB_Primer); });
  CatchUpTimer.setSingleShot(true);
  connect(&CatchUpTimer, &QTimer::timeout, this, [this] { CatchUpInSlices(); });
  ShowTimer.setSingleShot(true);
  connect(&ShowTimer, &QTimer::timeout, this, [this] { ShowUnshownLines(kLinesPerTurn); });
  SinceCatchUp.start();

  FormCreate(this);
}

TMainForm::~TMainForm() {
  FormDestroy(this);
  // A form destroyed without being closed still stops and waits for its
  // worker here, while its controls exist.
  StopSearchThread();
}

void TMainForm::StopSearchThread() {
  if (!SearchThread) return;
  Running.store(false);
  Pending.CloseRun();
  SearchThread->StopAndWait();
  SearchThread.reset();
}

void TMainForm::PlaceOnScreen() {
  // Where designed, but kept on a screen smaller than the design's.
  QPoint place(706, 300);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    place.setX(std::max(area.left(), std::min(place.x(), area.right() + 1 - width())));
    place.setY(std::max(area.top(), std::min(place.y(), area.bottom() + 1 - height())));
  }
  move(place);
}

void TMainForm::SetRunState(bool running) {
  TCheckBox* const boxes[] = {One_Hook_Ch, Two_Hooks_Ch, Three_Hooks_Ch, Use_Factorial_CB};
  if (running) {
    StartButton->SetCaption(kRunningCaption);
    for (TCheckBox* box : boxes) box->setEnabled(false);
    Year_Ed->setEnabled(false);
    Razb_Ed->setEnabled(false);
    for (TStaticText* label : {OnePair_ST, TwoPair_ST, Three_Pair_ST, Fact_ST})
      label->SetCaption("0");
  } else {
    for (TCheckBox* box : boxes) box->setEnabled(true);
    Year_Ed->setEnabled(true);
    Razb_Ed->setEnabled(true);
    StartButton->SetCaption(kIdleCaption);
  }
}

void TMainForm::ShowProgress() { PB->SetProgress(TotalVariants, EvaluatedShown); }

void TMainForm::StartButtonClick(QObject*) {
  if (!Running.load()) {
    // What an earlier run still sends after this is not taken: it can undo
    // nothing of the new start.
    ShowAll(Pending.StartRun(ListLinesNow()));
    SetRunState(true);
    StartLock->Acquire();
    Running.store(true);
    StartLock->Release();
  } else {
    // The interruption line joins the search's lines where they stand, so
    // the list's count stays followed. The run hands nothing off after it:
    // only the rest of its pass under way can follow the line.
    Running.store(false);
    ShowAll(Pending.StopRun(kInterruptionLine, ListLinesNow()));
    SetRunState(false);
  }
}

void TMainForm::MemoDblClick(QObject*) {
  // Cleared in the stream of the search's lines, so that what the search
  // has sent but the list has not yet taken is dropped with the rest.
  ShowAll(Pending.ClearList(ListLinesNow()));
}

void TMainForm::CB_PrimerChange(QObject*) {
  LoadTemplate(CB_Primer->ItemIndex(), TemplateText, TemplateLength);
}

void TMainForm::FormCreate(QObject*) {
  SearchThread = std::make_unique<vych_thread>(WorkerView);
  SearchThread->Start();
  StartLock = std::make_unique<TCriticalSection>();
  CB_Primer->SetItemIndex(1);
  Future_ST->SetCaption("Прошлые годы");
  Static_Razb->SetCaption(" - ");
}

void TMainForm::DoClose(TCloseAction& action) { FormClose(this, action); }

void TMainForm::FormClose(QObject*, TCloseAction&) {
  // Waits for the pass under way while carrying out its window calls.
  StopSearchThread();
  CatchUp();
}

void TMainForm::FormDestroy(QObject*) {
  if (SearchThread) SearchThread->Terminate();
}

RunRequest TMainForm::BeginRun() {
  RunRequest request;
  TThread::Synchronize([&] {
    CatchUp();
    request.rowItem = CB_Primer->ItemIndex();
    request.rowLabel = CB_Primer->Text();
    request.yearText = Year_Ed->Text();
    request.toleranceText = Razb_Ed->Text();
    request.options.onePair = One_Hook_Ch->Checked();
    request.options.twoPairs = Two_Hooks_Ch->Checked();
    request.options.threePairs = Three_Hooks_Ch->Checked();
    request.options.factorials = Use_Factorial_CB->Checked();
    LoadTemplate(request.rowItem, TemplateText, TemplateLength);
  });
  return request;
}

void TMainForm::SetYearText(const std::string& text) {
  TThread::Synchronize([&] {
    CatchUp();
    Year_Ed->SetText(text);
  });
}

void TMainForm::SetToleranceText(const std::string& text) {
  TThread::Synchronize([&] {
    CatchUp();
    Razb_Ed->SetText(text);
  });
}

void TMainForm::SetCounter(Counter counter, std::int64_t value) {
  if (Pending.SetCounter(WorkerRun.load(), counter, value)) WakeToCatchUp();
}

void TMainForm::AppendLine(const std::string& line) {
  // The closing line comes after the run's last hand-off; a stop after that
  // hand-off has the last word.
  LinesAdded(line == kClosingLine ? Pending.AddClosingLine(WorkerRun.load(), line)
                                  : Pending.AddLine(WorkerRun.load(), line));
}

void TMainForm::AppendHits(const HitLines& hits, HitCounts& counts) {
  LinesAdded(Pending.AddLines(WorkerRun.load(), hits));
  SetRaisedCounters(*this, hits, counts);
}

void TMainForm::LinesAdded(const PendingWindowUpdates::Added& added) {
  if (added.wake) WakeToCatchUp();
  // Lines of one pass stay until its hand-off: a pass with more hits than
  // the list holds makes the search wait rather than pile them up.
  if (added.pendingLines > kMaxPendingLines) TThread::Synchronize([this] { CatchUp(); });
}

bool TMainForm::IsRunning() { return Pending.TakesHandOffs(WorkerRun.load()); }

bool TMainForm::ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) {
  // A stop can come after the run asked IsRunning: the hand-off then answers.
  const PendingWindowUpdates::HandedOff answer =
      Pending.HandOff(WorkerRun.load(), totalVariants, evaluated);
  if (answer.wake) WakeToCatchUp();
  return answer.taken;
}

void TMainForm::EndRun() {
  TThread::Synchronize([&] {
    CatchUp();
    // A stop, or a later start, has already put the window in its state.
    if (!Pending.EndRun(WorkerRun.load())) return;
    SetRunState(false);
    Running.store(false);
  });
}

void TMainForm::WakeToCatchUp() {
  PostCall(this, [this] { CatchUpSoon(); });
}

void TMainForm::CatchUpSoon() {
  if (CatchUpTimer.isActive()) return;
  const qint64 wait = kCatchUpIntervalMs - SinceCatchUp.elapsed();
  if (wait <= 0) {
    CatchUpInSlices();
  } else {
    CatchUpTimer.start(static_cast<int>(wait));
  }
}

void TMainForm::CatchUpInSlices() {
  ApplyUpdates(Pending.Take(ListLinesNow()));
  ShowUnshownLines(kLinesPerTurn);
}

void TMainForm::CatchUp() { ShowAll(Pending.Take(ListLinesNow())); }

void TMainForm::ShowAll(WindowUpdates updates) {
  ApplyUpdates(std::move(updates));
  ShowUnshownLines(UnshownLines);
}

std::size_t TMainForm::ListLinesNow() const {
  return static_cast<std::size_t>(Memo->LineCount()) + UnshownLines;
}

void TMainForm::ApplyUpdates(WindowUpdates updates) {
  SinceCatchUp.start();
  // The line limit has been followed as the lines came: the batch holds
  // only what stays. Unshown lines that a clearing removes are never shown.
  if (updates.lines.clearFirst) {
    Memo->Clear();
    Unshown.clear();
    UnshownFrom = 0;
    UnshownLines = 0;
  }
  if (updates.lines.lineCount > 0) {
    if (UnshownLines == 0) {
      Unshown = std::move(updates.lines.text);
      UnshownFrom = 0;
    } else {
      Unshown += '\n';
      Unshown += updates.lines.text;
    }
    UnshownLines += updates.lines.lineCount;
  }
  for (std::size_t i = 0; i < updates.counters.size(); ++i) {
    if (!updates.counters[i]) continue;
    CounterLabel(*this, static_cast<Counter>(i)).SetCaption(IntToStr(*updates.counters[i]));
  }
  if (updates.totalVariants) {
    TotalVariants = *updates.totalVariants;
    EvaluatedShown = *updates.evaluated;
    ShowProgress();
  }
}

void TMainForm::ShowUnshownLines(std::size_t atMost) {
  if (UnshownLines == 0) return;
  if (atMost >= UnshownLines) {
    Memo->AppendLine(Unshown.substr(UnshownFrom));
    Unshown.clear();
    UnshownFrom = 0;
    UnshownLines = 0;
    ShowTimer.stop();
    return;
  }
  std::size_t end = UnshownFrom;
  for (std::size_t line = 0; line < atMost; ++line) end = Unshown.find('\n', end) + 1;
  Memo->AppendLine(Unshown.substr(UnshownFrom, end - 1 - UnshownFrom));
  UnshownFrom = end;
  UnshownLines -= atMost;
  // The rest at the next turn, after what else the event loop has to do.
  ShowTimer.start(0);
}

void TMainForm::RunFailed(std::exception_ptr error) {
  CatchUp();
  if (Pending.EndRun(WorkerRun.load())) {
    SetRunState(false);
    Running.store(false);
  }
  // Queued, so the worker need not wait for the box to be closed.
  PostCall(this, [error = std::move(error)] {
    if (Application != nullptr) Application->ShowException(error);
  });
}

}  // namespace morvane
