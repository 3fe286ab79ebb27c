#pragma once
// The application object of the window: the one place where an exception
// that escapes any event handler (a menu action, a timer, a paint) lands. It
// is written to the error log, shown to the user, and the program goes on.

#include <QApplication>
#include <exception>
#include <functional>
#include <string>

class TApplication : public QApplication {
public:
  TApplication(int &argc, char **argv, std::string errorLog);

  bool notify(QObject *receiver, QEvent *event) override;
  // Appends the record to the error log and shows it; during a self-test
  // prints it and ends the process with exit code 1.
  void OnAppException(const std::exception &caught);

  std::string ErrorLog;
  // True while a self-test runs.
  std::function<bool()> InSelfTest;
  // Shows the report to the user (a message box); tests replace it.
  std::function<void(const QString &text)> ShowError;
};
