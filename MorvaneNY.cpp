// SPDX-License-Identifier: MIT
// The window program: application object, title, main window, run loop.

#include "platform/application.hpp"
#include "platform/exception.hpp"
#include "ui/main_form.hpp"

#ifndef MORVANE_VERSION
#define MORVANE_VERSION "1.0.0.0"
#endif

int main(int argc, char* argv[]) {
  using morvane::Application;
  using morvane::Exception;
  morvane::TApplication application(argc, argv);
  try {
    Application->Initialize();
    Application->SetProgramInfo("Новогодняя задача Morvane", MORVANE_VERSION, "morvane-ny");
    Application->SetTitle("Morvane New Year Demo");
    Application->CreateForm(morvane::MainForm);
    Application->Run();
  } catch (const Exception& error) {
    Application->ShowException(error);
  } catch (...) {
    // Any other kind of error shows an empty box.
    try {
      throw Exception("");
    } catch (const Exception& error) {
      Application->ShowException(error);
    }
  }
  return 0;
}
