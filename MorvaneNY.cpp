// SPDX-License-Identifier: MIT
// The window program: application object, title, main window, run loop.

#include "platform/application.hpp"
#include "ui/main_form.hpp"

#include <exception>
#include <stdexcept>

#ifndef MORVANE_VERSION
#define MORVANE_VERSION "1.0.0.0"
#endif

namespace {

constexpr int kExitFailure = 1;
constexpr const char* kUnknownError = "An unexpected error stopped the program.";

}  // namespace

int main(int argc, char* argv[]) {
  morvane::TApplication application(argc, argv);
  try {
    morvane::Application->SetNoWindowAdvice(
        "morvane-search runs the same search in a terminal; see morvane-search --help.");
    morvane::Application->Initialize();
    morvane::Application->SetProgramInfo("Новогодняя задача Morvane", MORVANE_VERSION,
                                         "morvane-ny");
    morvane::Application->SetTitle("Morvane New Year Demo");
    morvane::Application->CreateForm(morvane::MainForm);
    morvane::Application->Run();
  } catch (const std::exception& error) {
    morvane::Application->ShowException(error);
    return kExitFailure;
  } catch (...) {
    morvane::Application->ShowException(std::runtime_error(kUnknownError));
    return kExitFailure;
  }
  return 0;
}
