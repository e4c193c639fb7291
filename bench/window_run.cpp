// SPDX-License-Identifier: MIT
// Whether the window keeps up with the search: runs searches through the
// real window (Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise)
// and, in turns in the same process, the same search as the terminal runs it
// with its lines going to /dev/null. For each round it prints the wall time
// from the start click to the idle window, the terminal search's wall time,
// the longest time the window's thread spent without serving its event loop,
// the lines left in the list and the peak resident memory during the window's
// run; then the medians over the rounds.
//
//   window_run [--rounds N] [--threads K] [CASE...]
//
// Cases by name; default: all but the longest. --threads caps the threads
// that the search runs on, in the window and in the terminal run alike
// (default: every core).

#include "platform/application.hpp"
#include "search/parallel/thread_limit.hpp"
#include "search/search_run.hpp"
#include "tests/support/recording_window.hpp"
#include "tests/support/run_requests.hpp"
#include "ui/main_form.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using morvane::Application;
using morvane::TApplication;
using morvane::TMainForm;

struct Case {
  const char* name;
  const char* description;
  int rowItem;
  const char* year;
  const char* tolerance;
  morvane::OptionBoxes boxes;
  bool byNameOnly = false;  // too long for the default set
};

const Case kCases[] = {
    {"row10-plain", "row 10 plain (262144 passes)", 0, "2020", "0", {}},
    {"row6-wide",
     "row 6 one pair+factorials, 2020 +- 2020",
     4,
     "2020",
     "2020",
     {true, false, false, true}},
    {"row7-every-box",
     "row 7 every box, 2020 +- 2020",
     3,
     "2020",
     "2020",
     {true, true, true, true}},
    {"row9-wide",
     "row 9 one pair+factorials, 2020 +- 2020",
     1,
     "2020",
     "2020",
     {true, false, false, true}},
    // The window lowers the year to 2020, and so does the terminal's run here.
    {"row10-every-box",
     "row 10 every box, year 2027 (few hits)",
     0,
     "2027",
     "0",
     {true, true, true, true},
     true},
};

// The peak resident memory is the kernel's high-water mark, which writing 5
// to clear_refs resets to the current size. Linux only: elsewhere the peak
// shows as -1.
#ifdef __linux__
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 20, '\n');
  }
  return -1;
}
#else
void ResetPeakResident() {}
long PeakResidentKiB() { return -1; }
#endif

// The terminal search's window: every line written out, to the null device
// as in `morvane-search > /dev/null`.
class DiscardingWindow : public morvane::test_support::AnsweringWindow {
 public:
  explicit DiscardingWindow(const Case& c)
      : AnsweringWindow(
            morvane::test_support::MakeRequest(c.rowItem, c.year, c.tolerance, c.boxes)),
        out_(std::fopen(kNullDevice, "w")) {}
  ~DiscardingWindow() override { std::fclose(out_); }

  void AppendLine(const std::string& line) override {
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fputc('\n', out_);
  }
  void AppendHits(const morvane::HitLines& hits, morvane::HitCounts& counts) override {
    const std::string_view text = hits.Text();
    std::fwrite(text.data(), 1, text.size(), out_);
    morvane::SetRaisedCounters(*this, hits, counts);
  }
  void EndRun() override { std::fflush(out_); }

 private:
#ifdef _WIN32
  static constexpr const char* kNullDevice = "NUL";
#else
  static constexpr const char* kNullDevice = "/dev/null";
#endif
  std::FILE* out_;
};

struct Figures {
  double windowSeconds = 0;
  double terminalSeconds = 0;
  long long longestGapMs = 0;
  int linesInList = 0;
  long peakMiB = 0;
};

Figures MeasureWindow(TMainForm& form, const Case& c) {
  form.Memo->Clear();
  form.CB_Primer->setCurrentIndex(c.rowItem);
  form.Year_Ed->SetText(c.year);
  form.Razb_Ed->SetText(c.tolerance);
  form.One_Hook_Ch->setChecked(c.boxes.onePair);
  form.Two_Hooks_Ch->setChecked(c.boxes.twoPairs);
  form.Three_Hooks_Ch->setChecked(c.boxes.threePairs);
  form.Use_Factorial_CB->setChecked(c.boxes.factorials);
  QCoreApplication::processEvents();
  ResetPeakResident();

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
  // The run is over when the button offers a start again.
  const std::string running = form.StartButton->Caption();
  while (form.StartButton->Caption() == running)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  Figures figures;
  figures.windowSeconds = wall.nsecsElapsed() / 1e9;
  ticker.stop();
  longestGap = std::max(longestGap, sinceTick.elapsed());
  figures.longestGapMs = longestGap;
  figures.linesInList = form.Memo->LineCount();
  const long peakKiB = PeakResidentKiB();
  figures.peakMiB = peakKiB < 0 ? -1 : peakKiB / 1024;
  return figures;
}

double MeasureTerminal(const Case& c) {
  DiscardingWindow window(c);
  const auto start = std::chrono::steady_clock::now();
  morvane::RunSearch(window, std::max(1u, std::thread::hardware_concurrency()));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Print(const char* label, const Figures& f) {
  std::printf(
      "  %-7s window %7.3f s, terminal %7.3f s, ratio %5.2f, longest event-loop gap %4lld ms, "
      "%5d lines in the list, peak %ld MiB\n",
      label, f.windowSeconds, f.terminalSeconds, f.windowSeconds / f.terminalSeconds,
      f.longestGapMs, f.linesInList, f.peakMiB);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 1;
  int threads = 0;
  std::vector<const Case*> chosen;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    if (arg == "--threads" && i + 1 < argc) {
      threads = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    const auto found = std::find_if(std::begin(kCases), std::end(kCases),
                                    [&](const Case& c) { return arg == c.name; });
    if (found == std::end(kCases)) {
      std::fprintf(stderr, "usage: window_run [--rounds N] [--threads K] [CASE...]\ncases:");
      for (const Case& c : kCases) std::fprintf(stderr, " %s", c.name);
      std::fprintf(stderr, "\n");
      return 2;
    }
    chosen.push_back(&*found);
  }
  if (chosen.empty()) {
    for (const Case& c : kCases) {
      if (!c.byNameOnly) chosen.push_back(&c);
    }
  }

  // The window's worker asks for every core; the scheduler gives it at most these.
  std::optional<morvane::ThreadLimit> threadCap;
  if (threads > 0) threadCap.emplace(threads);

  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication application(argc, argv);
  Application->Initialize();
  Application->SetTitle("Morvane New Year Demo");
  TMainForm form;
  form.show();

  for (const Case* c : chosen) {
    std::printf("%s: %s\n", c->name, c->description);
    std::vector<Figures> all;
    for (int round = 0; round < rounds; ++round) {
      Figures figures = MeasureWindow(form, *c);
      figures.terminalSeconds = MeasureTerminal(*c);
      Print(("round " + std::to_string(round + 1)).c_str(), figures);
      all.push_back(figures);
    }
    if (rounds > 1) {
      const auto median = [&](auto field) {
        std::vector<std::remove_cvref_t<decltype(all[0].*field)>> values;
        for (const Figures& f : all) values.push_back(f.*field);
        return Median(values);
      };
      std::vector<double> ratios;
      for (const Figures& f : all) ratios.push_back(f.windowSeconds / f.terminalSeconds);
      std::printf(
          "  median  window %7.3f s, terminal %7.3f s, ratio %5.2f, longest event-loop gap %4lld "
          "ms, peak %ld MiB\n",
          median(&Figures::windowSeconds), median(&Figures::terminalSeconds), Median(ratios),
          median(&Figures::longestGapMs), median(&Figures::peakMiB));
    }
  }
  form.close();
  return 0;
}
