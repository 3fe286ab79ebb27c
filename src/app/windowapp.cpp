#include "app/windowapp.h"

#include "app/application.h"
#include "app/lazyiconstyle.h"
#include "app/mainform.h"
#include "dialogs/messagebox.h"
#include "program/appcore.h"
#include "views/assets.h"
#include "views/fontwarmup.h"
#include "views/pieceimages.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool Named(const char *variable) {
  const char *value = std::getenv(variable);
  return value && *value;
}

// A local X server answers on its socket; a display on another host is
// taken on trust.
bool LocalXServerAnswers(const std::string &display) {
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos)
    return false;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix")
    return true;
  std::string number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  const std::string path = "/tmp/.X11-unix/X" + number;
  for (bool abstract : {false, true}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.data(),
                std::min(path.size(), sizeof address.sun_path - 1 - offset));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool answered = ::connect(fd, reinterpret_cast<sockaddr *>(&address), length) == 0;
    ::close(fd);
    if (answered)
      return true;
  }
  return false;
}

} // namespace

bool DisplayAvailable() {
  if (Named("WAYLAND_DISPLAY") || Named("QT_QPA_PLATFORM"))
    return true;
  return Named("DISPLAY") && LocalXServerAnswers(std::getenv("DISPLAY"));
}

int RunWindow(const TCommandLine &commandLine, const std::string &programFile, int argc,
              char **argv, const std::function<void(TMainForm &form)> &prepare) {
  const std::string iniPath =
      commandLine.IniPath.empty() ? SiblingFile(programFile, ".ini") : commandLine.IniPath;
  const std::string baseFile =
      commandLine.IniPath.empty() ? programFile : SiblingFile(commandLine.IniPath, "");
  // Without a session bus the toolkit would start one through X11 autolaunch
  // (a daemon that outlives the program) only to look for accessibility
  // services; with no bus there are none to find.
  if (!Named("DBUS_SESSION_BUS_ADDRESS")) {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime || access((std::string(runtime) + "/bus").c_str(), F_OK) != 0)
      setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  }
  // The font configuration is read on a thread while the toolkit starts.
  // The toolkit sets the user's whole locale: set here first, that changes
  // nothing under the thread's reading of numbers. Environment variables are
  // all set before the thread starts.
  std::setlocale(LC_ALL, "");
  TFontConfigWarmUp fontConfig;
  QCoreApplication::setApplicationName("Ostrel ICS");
  TApplication application(argc, argv, SiblingFile(baseFile, "_error.log"));
  fontConfig.Wait();
  TApplication::setStyle(new TLazyIconStyle);
  // The toolkit takes the user's locale; numbers in files never do.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());

  // The look can be taken from a folder instead of the program's own resources.
  const char *assetFolder = std::getenv("OSTREL_ASSETS");
  std::string assetError;
  const bool assetsLoaded = assetFolder && *assetFolder
                                ? LoadAssetsFrom(QString::fromLocal8Bit(assetFolder), assetError)
                                : LoadAssets(assetError);
  if (!assetsLoaded)
    std::fprintf(stderr, "ostrel_ics: %s\n", assetError.c_str());
  const TPicturePrefetch prefetch;

  int exitCode = 0;
  {
    TMainForm form(iniPath, baseFile, commandLine.SelfTest);
    application.InSelfTest = [&form] { return form.InSelfTest(); };
    if (prepare)
      prepare(form);
    form.show();
    if (commandLine.Connect && !commandLine.SelfTest)
      QTimer::singleShot(0, &form, [&form] { form.Connect(); });
    if (!assetsLoaded && !commandLine.SelfTest)
      QTimer::singleShot(0, &form, [&form, &assetError] {
        ShowMessageBox(
            &form, "Ostrel ICS",
            QString::fromStdString(assetError + "\nThe program goes on with plain substitutes."),
            false);
      });
    exitCode = application.exec();
    application.InSelfTest = nullptr;
    if (commandLine.SelfTest)
      exitCode = form.SelfTestExitCode();
  }
  FreeAssets();
  return exitCode;
}
