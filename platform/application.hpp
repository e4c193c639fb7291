// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QWidget;

namespace morvane {

// The application object: one per program, reachable through Application.
// Owns the forms it creates and the Qt application beneath them.
class TApplication {
 public:
  TApplication(int& argc, char** argv);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Sets up the Qt application; takes the icon from the resource ":/MAINICON"
  // when the program carries one.
  void Initialize();
  // The product name, version and desktop entry that the system shows.
  void SetProgramInfo(const std::string& productName, const std::string& version,
                      const std::string& desktopFileName);

  // The application's title: the caption of its message boxes.
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // Makes a form, stores it in reference and keeps it until the application
  // ends. The first form made is the main form.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>();
    reference = form.get();
    AdoptForm(std::move(form), [&reference] { reference = nullptr; });
  }

  // Shows the main form and runs the message loop until the main form has
  // been closed. Errors thrown by event handlers are shown in the error box
  // and the loop goes on.
  void Run();

  // The error box: error icon, OK button, captioned with Title(), showing
  // the error's message; it returns when the box has been closed.
  void ShowException(const std::exception& error);
  void ShowException(std::exception_ptr error);

 private:
  void AdoptForm(std::unique_ptr<QWidget> form, std::function<void()> forget);
  void ShowErrorBox(const std::string& message);

  int& argc_;
  char** argv_;
  std::string title_;
  std::unique_ptr<QApplication> app_;
  struct OwnedForm {
    std::unique_ptr<QWidget> form;
    std::function<void()> forget;
  };
  std::vector<OwnedForm> forms_;
};

// The text an error box shows for an error: the message of a std::exception,
// nothing for any other kind.
std::string ExceptionMessage(std::exception_ptr error);

extern TApplication* Application;

}  // namespace morvane
