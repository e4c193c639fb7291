// SPDX-License-Identifier: MIT
#include "application.hpp"

#include "controls.hpp"
#include "posted_call.hpp"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <stdexcept>

namespace morvane {

TApplication* Application = nullptr;

namespace {

// Qt lets no exception pass through its event loop: handlers' errors are
// caught here and shown, and the loop goes on.
class GuardedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      if (RunPostedCall(event)) return true;
      return QApplication::notify(receiver, event);
    } catch (...) {
      if (Application != nullptr) Application->ShowException(std::current_exception());
      return false;
    }
  }
};

}  // namespace

std::string ExceptionMessage(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return {};
}

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {
  if (Application != nullptr) throw std::logic_error("a second application object");
  Application = this;
}

TApplication::~TApplication() {
  // Forms go first, newest first, while the Qt application still exists.
  while (!forms_.empty()) {
    forms_.back().forget();
    forms_.pop_back();
  }
  app_.reset();
  Application = nullptr;
}

void TApplication::Initialize() {
  if (app_ || QApplication::instance() != nullptr) return;
  app_ = std::make_unique<GuardedApplication>(argc_, argv_);
  if (QFile::exists(QStringLiteral(":/MAINICON")))
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
}

void TApplication::SetProgramInfo(const std::string& productName, const std::string& version,
                                  const std::string& desktopFileName) {
  QApplication::setApplicationName(FromUtf8(productName));
  QApplication::setApplicationVersion(FromUtf8(version));
  QGuiApplication::setDesktopFileName(FromUtf8(desktopFileName));
}

void TApplication::AdoptForm(std::unique_ptr<QWidget> form, std::function<void()> forget) {
  forms_.push_back({std::move(form), std::move(forget)});
}

void TApplication::Run() {
  if (QApplication::instance() == nullptr) throw std::logic_error("Run before Initialize");
  if (forms_.empty()) return;
  forms_.front().form->show();
  QApplication::exec();
}

void TApplication::ShowException(const std::exception& error) { ShowErrorBox(error.what()); }

void TApplication::ShowException(std::exception_ptr error) {
  ShowErrorBox(ExceptionMessage(error));
}

void TApplication::ShowErrorBox(const std::string& message) {
  if (QApplication::instance() == nullptr) {
    std::fprintf(stderr, "%s: %s\n", title_.c_str(), message.c_str());
    return;
  }
  QMessageBox box(QMessageBox::Critical, FromUtf8(title_), FromUtf8(message), QMessageBox::Ok);
  box.exec();
}

}  // namespace morvane
