#include "main_form.hpp"

#include "platform/application.hpp"
#include "platform/posted_call.hpp"
#include "platform/text_conversions.hpp"
#include "platform/thread.hpp"
#include "search/expression_templates.hpp"
#include "search/search_run.hpp"
#include "ui/vych_thread.hpp"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

TMainForm* MainForm = nullptr;

namespace {

constexpr const char* kIdleCaption = "Запуск перебора вариантов";
constexpr const char* kRunningCaption = "Прервать перебор вариантов";
constexpr std::size_t kMemoLineLimit = 10000;
// Lines the search may send ahead of the window before it waits for it.
constexpr std::size_t kMaxPendingLines = 20000;

TStaticText* CounterLabel(TMainForm& form, morvane::Counter counter) {
  switch (counter) {
    case morvane::Counter::SignCombinations:
      return form.Token_St;
    case morvane::Counter::FactorialCombinations:
      return form.Factorial_St;
    case morvane::Counter::Candidates:
      return form.ValCount;
    case morvane::Counter::Placements:
      return form.Hook_Count_St;
    case morvane::Counter::OnePairHits:
      return form.OnePair_ST;
    case morvane::Counter::TwoPairHits:
      return form.TwoPair_ST;
    case morvane::Counter::ThreePairHits:
      return form.Three_Pair_ST;
    case morvane::Counter::FactorialHits:
      return form.Fact_ST;
  }
  return nullptr;
}

// Appends lines [from, to) of the batch in one edit of the list.
void AppendLines(TMemo& memo, const std::vector<std::string>& lines, std::size_t from,
                 std::size_t to) {
  if (from == to) return;
  std::string text = lines[from];
  for (std::size_t i = from + 1; i < to; ++i) {
    text += '\n';
    text += lines[i];
  }
  memo.AppendLine(text);
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : TForm(parent) {
  setupUi(this);
  // A narrow font with Cyrillic glyphs that fits every caption at 11 px;
  // plain DejaVu Sans is too wide for the check boxes.
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed"),
                    QStringLiteral("Arial")});
  font.setPixelSize(11);
  setFont(font);
  // The longest row label is wider than the list's field in that font;
  // slightly narrower glyphs let it fit.
  font.setStretch(90);
  CB_Primer->setFont(font);
  SetClientSize(818, 311);
  PlaceOnScreen();

  connect(StartButton, &QPushButton::clicked, this, [this] { StartButtonClick(StartButton); });
  connect(Memo, &TMemo::doubleClicked, this, [this] { MemoDblClick(Memo); });
  connect(CB_Primer, &QComboBox::currentIndexChanged, this, [this] { CB_PrimerChange(CB_Primer); });

  FormCreate(this);
}

TMainForm::~TMainForm() {
  FormDestroy(this);
  // A form destroyed without being closed still stops and waits for its
  // worker here, while its controls exist.
  if (SearchThread) {
    Running.store(false);
    SearchThread.reset();
  }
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
    const bool anyBrackets =
        One_Hook_Ch->Checked() || Two_Hooks_Ch->Checked() || Three_Hooks_Ch->Checked();
    FactorialOnlyPass = !anyBrackets && Use_Factorial_CB->Checked();
    PlainPass = !anyBrackets && !Use_Factorial_CB->Checked();
  } else {
    for (TCheckBox* box : boxes) box->setEnabled(true);
    Year_Ed->setEnabled(true);
    Razb_Ed->setEnabled(true);
    StartButton->SetCaption(kIdleCaption);
  }
}

void TMainForm::ShowProgress() { PB->SetProgress(TotalVariants, EvaluatedShown); }

void TMainForm::LimitMemo() {
  if (static_cast<std::size_t>(Memo->LineCount()) > kMemoLineLimit) Memo->Clear();
}

void TMainForm::StartButtonClick(QObject*) {
  if (!Running.load()) {
    CatchUp();
    SetRunState(true);
    startCount_.fetch_add(1);
    StartLock->Acquire();
    Running.store(true);
    StartLock->Release();
  } else {
    // The flag goes down before catching up: the search hands over at most
    // the rest of the pass under way after it, so only that pass's lines can
    // follow the interruption line, as they could when every line was
    // synchronised.
    Running.store(false);
    CatchUp();
    SetRunState(false);
    Memo->AppendLine(morvane::kInterruptionLine);
  }
}

void TMainForm::MemoDblClick(QObject*) {
  CatchUp();
  Memo->Clear();
}

void TMainForm::CB_PrimerChange(QObject*) {
  morvane::LoadTemplate(CB_Primer->ItemIndex(), TemplateText, TemplateLength);
}

void TMainForm::FormCreate(QObject*) {
  SearchThread = std::make_unique<vych_thread>(*this);
  SearchThread->Start();
  StartLock = std::make_unique<TCriticalSection>();
  CB_Primer->SetItemIndex(1);
  Future_ST->SetCaption("Прошлые годы");
  Static_Razb->SetCaption(" - ");
}

void TMainForm::DoClose(TCloseAction& action) { FormClose(this, action); }

void TMainForm::FormClose(QObject*, TCloseAction&) {
  Running.store(false);
  // Waits for the pass under way while carrying out its window calls.
  SearchThread.reset();
  CatchUp();
}

void TMainForm::FormDestroy(QObject*) {
  if (SearchThread) SearchThread->Terminate();
}

morvane::RunRequest TMainForm::BeginRun() {
  morvane::RunRequest request;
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
    morvane::LoadTemplate(request.rowItem, TemplateText, TemplateLength);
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

void TMainForm::SetCounter(morvane::Counter counter, std::int64_t value) {
  if (RunIsStale()) return;
  if (pending_.SetCounter(counter, value)) WakeToCatchUp();
}

void TMainForm::AppendLine(const std::string& line) {
  if (pending_.AddLine(line)) WakeToCatchUp();
  // A window that falls behind holds the search back rather than its lines.
  if (pending_.LineCount() > kMaxPendingLines) TThread::Synchronize([this] { CatchUp(); });
}

bool TMainForm::IsRunning() { return Running.load() && !RunIsStale(); }

void TMainForm::ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) {
  // The run tests its flag before it hands progress off, but a stop can
  // come between the test and this call: a stopped pass is not handed off.
  if (!Running.load() || RunIsStale()) return;
  if (pending_.HandOff(totalVariants, evaluated)) WakeToCatchUp();
}

void TMainForm::EndRun() {
  TThread::Synchronize([&] {
    CatchUp();
    if (RunIsStale()) return;
    SetRunState(false);
    Running.store(false);
  });
}

void TMainForm::WakeToCatchUp() {
  PostCall(this, [this] { CatchUp(); });
}

void TMainForm::CatchUp() {
  const WindowUpdates updates = pending_.Take();
  // Lines that the line limit would clear again before this batch is over
  // are never shown: the list is cleared once and gets only what stays.
  std::size_t firstKept = 0;
  bool cleared = false;
  std::size_t lineCount = static_cast<std::size_t>(Memo->LineCount());
  std::size_t counted = 0;
  for (const std::size_t handOff : updates.handOffs) {
    lineCount += handOff - counted;
    counted = handOff;
    if (lineCount > kMemoLineLimit) {
      lineCount = 0;
      firstKept = handOff;
      cleared = true;
    }
  }
  if (cleared) Memo->Clear();
  std::size_t appended = firstKept;
  for (const std::size_t handOff : updates.handOffs) {
    if (handOff <= firstKept) continue;
    AppendLines(*Memo, updates.lines, appended, handOff);
    appended = handOff;
    LimitMemo();
  }
  AppendLines(*Memo, updates.lines, appended, updates.lines.size());
  for (std::size_t i = 0; i < updates.counters.size(); ++i) {
    if (!updates.counters[i]) continue;
    CounterLabel(*this, static_cast<morvane::Counter>(i))
        ->SetCaption(IntToStr(*updates.counters[i]));
  }
  if (updates.totalVariants) {
    TotalVariants = *updates.totalVariants;
    EvaluatedShown = *updates.evaluated;
    ShowProgress();
  }
}

void TMainForm::RunFailed(std::exception_ptr error) {
  CatchUp();
  if (!RunIsStale()) {
    SetRunState(false);
    Running.store(false);
  }
  // Queued, so the worker need not wait for the box to be closed.
  PostCall(this, [error] {
    if (Application != nullptr) Application->ShowException(error);
  });
}
