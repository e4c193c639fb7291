// Whether the window keeps up with the search: runs searches through the
// real window (Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise)
// and prints, for each, the wall time from the start click to the idle
// window, the longest time the window's thread spent without serving its
// event loop, the lines left in the list and the peak resident memory.
//
//   window_run

#include "platform/application.hpp"
#include "ui/main_form.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Case {
  const char* name;
  int rowItem;
  const char* year;
  const char* tolerance;
  bool onePair, factorials;
};

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void Measure(TMainForm& form, const Case& c) {
  form.Memo->Clear();
  form.CB_Primer->setCurrentIndex(c.rowItem);
  form.Year_Ed->SetText(c.year);
  form.Razb_Ed->SetText(c.tolerance);
  form.One_Hook_Ch->setChecked(c.onePair);
  form.Two_Hooks_Ch->setChecked(false);
  form.Three_Hooks_Ch->setChecked(false);
  form.Use_Factorial_CB->setChecked(c.factorials);

  // A timer that should fire every millisecond: the longest gap between two
  // of its ticks is the longest the window went without its event loop.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout,
                   [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
  ticker.start(1);
  sinceTick.start();

  QElapsedTimer wall;
  wall.start();
  form.StartButton->click();
  while (form.Running.load()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double seconds = wall.nsecsElapsed() / 1e9;
  ticker.stop();
  std::printf(
      "%-34s %8.3f s wall, longest event-loop gap %4lld ms, %6d lines in the list, "
      "%s candidates, peak %ld MiB\n",
      c.name, seconds, static_cast<long long>(longestGap), form.Memo->LineCount(),
      form.ValCount->Caption().c_str(), PeakResidentKiB() / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TApplication application(argc, argv);
  Application->Initialize();
  Application->SetTitle("Morvane New Year Demo");
  TMainForm form;
  form.show();

  const Case cases[] = {
      {"row 10 plain (262144 passes)", 0, "2020", "0", false, false},
      {"row 6 one pair+factorials, wide", 4, "2020", "2020", true, true},
      {"row 9 one pair+factorials, wide", 1, "2020", "2020", true, true},
  };
  for (const Case& c : cases) Measure(form, c);
  form.close();
  return 0;
}
