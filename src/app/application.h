#pragma once
// The application object of the window: the one place where an exception
// that escapes any event handler (a menu action, a timer, a paint) lands. It
// is written to the error log, shown to the user, and the program goes on.

#include <QApplication>
#include <exception>
#include <functional>
#include <string>

// Lets the end-to-end tests make an event handler of the real program throw:
// when this variable is set, a console command equal to its value raises an
// exception instead of going to the server. Users have no reason to set it.
inline constexpr const char *InjectedThrowVariable = "OSTREL_TEST_THROW";
// Throws std::runtime_error when command is the injected one.
void ThrowIfInjected(const std::string &command);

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
