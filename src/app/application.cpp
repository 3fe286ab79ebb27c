#include "app/application.h"

#include "app/errorlog.h"
#include "dialogs/messagebox.h"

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
  return false;
}

void TApplication::OnAppException(const std::exception &caught) {
  const std::string className = ExceptionClassName(caught);
  AppendErrorRecord(ErrorLog,
                    FormatErrorRecord(LocalStamp(), className, caught.what(), StackAddresses()));
  if (ShowError)
    ShowError(QString::fromStdString(className + ": " + caught.what() + "\n(written to " +
                                     ErrorLog + ")"));
}
