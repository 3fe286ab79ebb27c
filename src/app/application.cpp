/*
 * Every event passes through notify, which drops tooltips and catches any exception a handler
 * throws. The exception is logged with a stack and shown to the user, or during a self-test it is
 * printed and the process ends.
 */
#include "app/application.h"

#include "dialogs/messagebox.h"
#include "program/errorlog.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

TApplication::TApplication(int &argc, char **argv, std::string errorLog)
    : QApplication(argc, argv), ErrorLog(std::move(errorLog)) {
  ShowError = [this](const QString &text) {
    ShowMessageBox(activeWindow(), "Ostrel ICS", text, false);
  };
}

bool TApplication::notify(QObject *receiver, QEvent *event) {
  // Hints show in the status line only, never as tooltips.
  if (event->type() == QEvent::ToolTip)
    return true;
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception &caught) {
    OnAppException(caught);
  } catch (...) {
    OnAppException(std::runtime_error("an exception of unknown type"));
  }
  // After a caught exception, notify reports the event as unhandled.
  return false;
}

void TApplication::OnAppException(const std::exception &caught) {
  const std::string className = ExceptionClassName(caught);
  AppendErrorRecord(ErrorLog,
                    FormatErrorRecord(LocalStamp(), className, caught.what(), StackAddresses()));
  if (InSelfTest && InSelfTest()) {
    std::printf("EXCEPTION %s: %s\n", className.c_str(), caught.what());
    // stdout is flushed by hand because _Exit ends the process without flushing stdio buffers or
    // running destructors.
    std::fflush(stdout);
    std::_Exit(1);
  }
  const size_t slash = ErrorLog.rfind('/');
  // Only the file name is shown to the user: "logs/errors.txt" becomes "errors.txt", and a log
  // name without a slash is shown whole.
  const std::string fileName = slash == std::string::npos ? ErrorLog : ErrorLog.substr(slash + 1);
  if (ShowError)
    ShowError(QString::fromStdString(std::string(caught.what()) + "\n\nWritten to " + fileName));
}
