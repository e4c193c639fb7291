// SPDX-License-Identifier: MIT
#include "application.hpp"

#include "controls.hpp"
#include "posted_call.hpp"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace morvane {

TApplication* Application = nullptr;

namespace {

// Events being delivered on this thread, one inside another.
thread_local int deliveryDepth = 0;

struct DeliveryScope {
  DeliveryScope() { ++deliveryDepth; }
  ~DeliveryScope() { --deliveryDepth; }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;
};

// Qt lets no exception pass through its event loop: handlers' errors are
// caught here and shown, and the loop goes on.
class GuardedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    const DeliveryScope scope;
    try {
      if (RunPostedCall(event)) return true;
      return QApplication::notify(receiver, event);
    } catch (...) {
      if (Application != nullptr) Application->ShowException(std::current_exception());
      return false;
    }
  }
};

// What the toolkit says while it starts is kept back, and passed on once it
// has started: a failure to open a window is told once, in our own words.
class StartMessages {
 public:
  // onFatal is called, and must not return, when the toolkit gives up.
  explicit StartMessages(std::function<void(const std::vector<std::string>&)> onFatal)
      : onFatal_(std::move(onFatal)) {
    std::lock_guard lock(mutex_);
    active_ = this;
    previous_ = qInstallMessageHandler(&StartMessages::Keep);
  }
  ~StartMessages() {
    qInstallMessageHandler(previous_);
    std::vector<Kept> kept;
    {
      std::lock_guard lock(mutex_);
      active_ = nullptr;
      kept.swap(kept_);
    }
    for (const Kept& message : kept) {
      const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
      previous_(message.type, context, message.text);
    }
  }
  StartMessages(const StartMessages&) = delete;
  StartMessages& operator=(const StartMessages&) = delete;

 private:
  struct Kept {
    QtMsgType type;
    std::string category;
    QString text;
  };

  static void Keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::unique_lock lock(mutex_);
    StartMessages* self = active_;
    if (self == nullptr) return;
    if (type != QtFatalMsg) {
      self->kept_.push_back({type, context.category != nullptr ? context.category : "", text});
      return;
    }
    std::vector<std::string> said;
    for (const Kept& message : self->kept_) said.push_back(message.text.toStdString());
    said.push_back(text.toStdString());
    lock.unlock();
    self->onFatal_(said);
    std::abort();
  }

  static inline std::mutex mutex_;
  static inline StartMessages* active_ = nullptr;
  std::function<void(const std::vector<std::string>&)> onFatal_;
  QtMessageHandler previous_ = nullptr;
  std::vector<Kept> kept_;
};

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Why no window could be opened, as far as the environment and the
// toolkit's messages tell.
std::string NoWindowReason(const std::vector<std::string>& toolkitMessages) {
  const std::string platform = EnvironmentValue("QT_QPA_PLATFORM");
  if (!platform.empty())
    return "the window system \"" + platform + "\" named by QT_QPA_PLATFORM cannot be started";
  for (const std::string& message : toolkitMessages)
    if (message.find("Could not find the Qt platform plugin") != std::string::npos)
      return "the toolkit's plugin for the display is not installed";
  const std::string x11 = EnvironmentValue("DISPLAY");
  const std::string wayland = EnvironmentValue("WAYLAND_DISPLAY");
  if (x11.empty() && wayland.empty()) return "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
  return "the display \"" + (x11.empty() ? wayland : x11) + "\" cannot be reached";
}

}  // namespace

std::string ExceptionMessage(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "An error of an unknown kind occurred.";
}

TApplication::TApplication(int& argc, char** argv) : argc_(argc), argv_(argv) {
  if (Application != nullptr) throw std::logic_error("a second application object");
  Application = this;
}

TApplication::~TApplication() {
  // The error box and the forms go first (forms newest first), while the Qt
  // application still exists.
  errorBox_.reset();
  while (!forms_.empty()) {
    forms_.back().forget();
    forms_.pop_back();
  }
  // Closed boxes whose deletion the loop did not reach.
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  app_.reset();
  Application = nullptr;
}

void TApplication::Initialize() {
  if (app_ || QApplication::instance() != nullptr) return;
  {
    const StartMessages messages(
        [this](const std::vector<std::string>& said) { ReportNoWindow(said); });
    app_ = std::make_unique<GuardedApplication>(argc_, argv_);
  }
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

void TApplication::ReportNoWindow(const std::vector<std::string>& toolkitMessages) const {
  const std::string program =
      argc_ > 0 ? std::filesystem::path(argv_[0]).filename().string() : std::string("program");
  std::string report =
      program + ": cannot open a window: " + NoWindowReason(toolkitMessages) + "\n";
  if (!noWindowAdvice_.empty()) report += noWindowAdvice_ + "\n";
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
  // The toolkit is half set up: nothing of it may run on the way out.
  std::_Exit(1);
}

void TApplication::Run() {
  if (QApplication::instance() == nullptr) throw std::logic_error("Run before Initialize");
  if (forms_.empty()) return;
  forms_.front().form->show();
  QApplication::exec();
  // What the loop had no time left to show, with the loop over.
  errorBox_.reset();
  while (!pendingErrors_.empty()) {
    const std::string message = std::move(pendingErrors_.front());
    pendingErrors_.pop_front();
    ShowErrorBox(message);
  }
}

void TApplication::ShowException(const std::exception& error) { ShowErrorBox(error.what()); }

void TApplication::ShowException(std::exception_ptr error) {
  ShowErrorBox(ExceptionMessage(error));
}

void TApplication::ShowErrorBox(const std::string& message) {
  QCoreApplication* const app = QApplication::instance();
  if (app == nullptr) {
    std::fprintf(stderr, "%s: %s\n", title_.c_str(), message.c_str());
    return;
  }
  if (deliveryDepth > 0) {
    // A box with an event loop of its own would deliver timers and posted
    // calls inside the event under way: the loop opens it instead.
    pendingErrors_.push_back(message);
    PostCall(app, [this] { ShowNextError(); });
    return;
  }
  QMessageBox box(QMessageBox::Critical, FromUtf8(title_), FromUtf8(message), QMessageBox::Ok);
  box.exec();
}

void TApplication::ShowNextError() {
  if (errorBox_ || pendingErrors_.empty()) return;
  errorBox_ = std::make_unique<QMessageBox>(QMessageBox::Critical, FromUtf8(title_),
                                            FromUtf8(pendingErrors_.front()), QMessageBox::Ok);
  pendingErrors_.pop_front();
  // Modal, but opened without an event loop of its own.
  errorBox_->setWindowModality(Qt::ApplicationModal);
  QObject::connect(errorBox_.get(), &QDialog::finished, errorBox_.get(), [this] {
    errorBox_.release()->deleteLater();
    ShowNextError();
  });
  errorBox_->show();
}

}  // namespace morvane
