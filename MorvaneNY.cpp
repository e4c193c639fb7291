// SPDX-License-Identifier: MIT
// The window program: application object, title, main window, run loop.

#include "platform/application.hpp"
#include "ui/main_form.hpp"

#include <exception>

#ifndef MORVANE_VERSION
// A fallback: a MORVANE_VERSION defined on the compiler's command line wins.
#define MORVANE_VERSION "1.0.0.0"
#endif

namespace {

constexpr int kExitFailure = 1;

}  // namespace

int main(int argc, char* argv[]) {
  // Declared outside the try so that it outlives the handler, which still reports through
  // Application; an exception from this constructor itself isn't caught here.
  morvane::TApplication application(argc, argv);
  try {
    morvane::Application->SetTitle("Morvane New Year Demo");
    morvane::Application->SetNoWindowAdvice(
        "morvane-search runs the same search in a terminal; see morvane-search --help.");
    morvane::Application->Initialize();
    morvane::Application->SetProgramInfo("Новогодняя задача Morvane", MORVANE_VERSION,
                                         "morvane-ny");
    morvane::Application->CreateForm(morvane::MainForm);
    morvane::Application->Run();
  } catch (...) {
    // The catch-all has no named exception, so current_exception() passes on whatever was thrown,
    // even types not derived from std::exception.
    morvane::Application->ShowException(std::current_exception());
    return kExitFailure;
  }
  return 0;
}
