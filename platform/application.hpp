// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QMessageBox;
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
  // when the program carries one. When no window can be opened (no display,
  // or one that cannot be reached), writes "<program>: cannot open a window:
  // <the reason>" and the advice below to standard error and ends the
  // program with exit code 1.
  void Initialize();
  // What the user can do instead when no window can be opened.
  void SetNoWindowAdvice(const std::string& advice) { noWindowAdvice_ = advice; }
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
  // the error's message (ExceptionMessage). On the window's thread only. Called while an event
  // is being delivered, it returns at once and the loop opens the box after
  // that event, without an event loop of its own; one box follows another.
  // Otherwise the call returns when the box is closed.
  // Without a Qt application, the message goes to standard error.
  void ShowException(const std::exception& error);
  void ShowException(std::exception_ptr error);

 private:
  void AdoptForm(std::unique_ptr<QWidget> form, std::function<void()> forget);
  void ShowErrorBox(const std::string& message);
  void ShowNextError();
  [[noreturn]] void ReportNoWindow(const std::vector<std::string>& toolkitMessages) const;

  int& argc_;
  char** argv_;
  std::string title_;
  std::string noWindowAdvice_;
  std::unique_ptr<QApplication> app_;
  struct OwnedForm {
    std::unique_ptr<QWidget> form;
    std::function<void()> forget;
  };
  std::vector<OwnedForm> forms_;
  // Errors waiting for their box while the loop runs, and the open box.
  std::deque<std::string> pendingErrors_;
  std::unique_ptr<QMessageBox> errorBox_;
};

// The text an error box shows for an error: the message of a std::exception,
// a text of our own for any other kind.
std::string ExceptionMessage(std::exception_ptr error);

extern TApplication* Application;

}  // namespace morvane
