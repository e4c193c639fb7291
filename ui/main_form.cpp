#include "main_form.hpp"

#include "platform/application.hpp"
#include "platform/text_conversions.hpp"
#include "platform/thread.hpp"
#include "search/expression_templates.hpp"
#include "search/search_run.hpp"
#include "ui/vych_thread.hpp"

#include <QFont>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

TMainForm* MainForm = nullptr;

namespace {

constexpr const char* kIdleCaption = "Запуск перебора вариантов";
constexpr const char* kRunningCaption = "Прервать перебор вариантов";
constexpr int kMemoLineLimit = 10000;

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
  if (Memo->LineCount() > kMemoLineLimit) Memo->Clear();
}

void TMainForm::StartButtonClick(QObject*) {
  if (!Running.load()) {
    SetRunState(true);
    startCount_.fetch_add(1);
    StartLock->Acquire();
    Running.store(true);
    StartLock->Release();
  } else {
    SetRunState(false);
    Running.store(false);
    Memo->AppendLine(morvane::kInterruptionLine);
  }
}

void TMainForm::MemoDblClick(QObject*) { Memo->Clear(); }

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
}

void TMainForm::FormDestroy(QObject*) {
  if (SearchThread) SearchThread->Terminate();
}

morvane::RunRequest TMainForm::BeginRun() {
  morvane::RunRequest request;
  TThread::Synchronize([&] {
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
  TThread::Synchronize([&] { Year_Ed->SetText(text); });
}

void TMainForm::SetToleranceText(const std::string& text) {
  TThread::Synchronize([&] { Razb_Ed->SetText(text); });
}

void TMainForm::SetCounter(morvane::Counter counter, std::int64_t value) {
  TThread::Synchronize([&] {
    if (RunIsStale()) return;
    TStaticText* label = nullptr;
    switch (counter) {
      case morvane::Counter::SignCombinations:
        label = Token_St;
        break;
      case morvane::Counter::FactorialCombinations:
        label = Factorial_St;
        break;
      case morvane::Counter::Candidates:
        label = ValCount;
        break;
      case morvane::Counter::Placements:
        label = Hook_Count_St;
        break;
      case morvane::Counter::OnePairHits:
        label = OnePair_ST;
        break;
      case morvane::Counter::TwoPairHits:
        label = TwoPair_ST;
        break;
      case morvane::Counter::ThreePairHits:
        label = Three_Pair_ST;
        break;
      case morvane::Counter::FactorialHits:
        label = Fact_ST;
        break;
    }
    if (label != nullptr) label->SetCaption(IntToStr(value));
  });
}

void TMainForm::AppendLine(const std::string& line) {
  TThread::Synchronize([&] { Memo->AppendLine(line); });
}

bool TMainForm::IsRunning() { return Running.load() && !RunIsStale(); }

void TMainForm::ReportProgress(std::int64_t totalVariants, std::int64_t evaluated) {
  TThread::Synchronize([&] {
    // The run tests its flag before it hands progress off, but a stop can
    // come between the test and this call: a stopped pass is not handed off.
    if (!Running.load() || RunIsStale()) return;
    TotalVariants = totalVariants;
    EvaluatedShown = evaluated;
    LimitMemo();
    ShowProgress();
  });
}

void TMainForm::EndRun() {
  TThread::Synchronize([&] {
    if (RunIsStale()) return;
    SetRunState(false);
    Running.store(false);
  });
}

void TMainForm::RunFailed(std::exception_ptr error) {
  if (!RunIsStale()) {
    SetRunState(false);
    Running.store(false);
  }
  // Queued, so the worker need not wait for the box to be closed.
  QMetaObject::invokeMethod(
      this,
      [error] {
        if (Application != nullptr) Application->ShowException(error);
      },
      Qt::QueuedConnection);
}
