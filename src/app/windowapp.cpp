#include "app/windowapp.h"

#include "app/appcore.h"
#include "app/errorlog.h"
#include "app/mainform.h"
#include "dialogs/messagebox.h"

#include <QApplication>
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

// Whatever a handler lets escape is reported, and the program goes on.
class TApplication : public QApplication {
public:
  TApplication(int &argc, char **argv, std::string errorLog)
      : QApplication(argc, argv), ErrorLog(std::move(errorLog)) {}

  bool notify(QObject *receiver, QEvent *event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception &caught) {
      const std::string className = ExceptionClassName(caught);
      AppendErrorRecord(
          ErrorLog, FormatErrorRecord(LocalStamp(), className, caught.what(), StackAddresses()));
      ShowMessageBox(activeWindow(), "Ostrel ICS",
                     QString::fromStdString(className + ": " + caught.what() + "\n(written to " +
                                            ErrorLog + ")"),
                     false);
      return false;
    }
  }

private:
  std::string ErrorLog;
};

bool Named(const char *variable) {
  const char *value = std::getenv(variable);
  return value && *value;
}

} // namespace

bool DisplayAvailable() {
  return Named("DISPLAY") || Named("WAYLAND_DISPLAY") || Named("QT_QPA_PLATFORM");
}

int RunWindow(const TCommandLine &commandLine, const std::string &programFile, int argc,
              char **argv) {
  const std::string iniPath =
      commandLine.IniPath.empty() ? SiblingFile(programFile, ".ini") : commandLine.IniPath;
  const std::string baseFile =
      commandLine.IniPath.empty() ? programFile : SiblingFile(commandLine.IniPath, "");
  QCoreApplication::setApplicationName("Ostrel ICS");
  TApplication application(argc, argv, SiblingFile(baseFile, "_error.log"));
  // The toolkit takes the user's locale; numbers in files never do.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());

  int exitCode = 0;
  {
    TMainForm form(iniPath, baseFile, commandLine.SelfTest);
    form.show();
    exitCode = application.exec();
    if (commandLine.SelfTest)
      exitCode = form.SelfTestExitCode();
  }
  return exitCode;
}
