/*
 * Program entry point. It parses the arguments and then chooses one path: help, the chess demo, a
 * demo run, a store report or a normal session. The normal session runs in a window when one is
 * built in, wanted and available, and in the terminal otherwise. Argument errors print usage and
 * exit with 2. Exceptions escaping the session are logged to a file next to the settings file and
 * turned into exit code 1.
 */
#include "program/appcore.h"
#include "program/chessdemo.h"
#include "program/commandline.h"
#include "program/demorun.h"
#include "program/errorlog.h"
#include "program/fileplaces.h"
#include "program/headless.h"
#include "program/storereport.h"
#ifdef OSTREL_GUI
#include "app/windowapp.h"
#endif

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Prefers the target of /proc/self/exe; when that cannot be read, it uses argv[0] made absolute
// against the current directory.
std::string OwnFile(const char *argv0) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error)
    return self.string();
  return std::filesystem::absolute(argv0, error).string();
}

} // namespace

int main(int argc, char **argv) {
  // Numbers in files and on the wire never follow the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  // argv[0] is left out; only the real arguments are parsed.
  TCommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!commandLine.Error.empty()) {
    std::fprintf(stderr, "ostrel_ics: %s\n\n%s", commandLine.Error.c_str(), UsageText().c_str());
    return 2;
  }
  if (commandLine.Help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (commandLine.ChessDemo)
    return RunChessDemo();
  const std::string programFile = OwnFile(argv[0]);
  // The window when asked for and possible, else the terminal.
  const auto run = [&](TCommandLine line) {
    try {
#ifdef OSTREL_GUI
      if (!line.Headless && DisplayAvailable())
        return RunWindow(line, programFile, argc, argv);
#endif
      return RunHeadless(line, programFile);
    } catch (const std::exception &error) {
      // Only what escapes the main loop gets here (setting up, shutting down).
      const std::string className = ExceptionClassName(error);
      // Appends a record with the exception's class, message and stack addresses to the file that
      // SiblingFile builds from the settings path and "_error.log".
      AppendErrorRecord(SiblingFile(line.IniPath, "_error.log"),
                        FormatErrorRecord(LocalStamp(), className, error.what(), StackAddresses()));
      // Self-test runs write to stdout with an "EXCEPTION " prefix; other runs write to stderr.
      std::fprintf(line.SelfTest ? stdout : stderr, "%s%s: %s\n",
                   line.SelfTest ? "EXCEPTION " : "ostrel_ics: ", className.c_str(), error.what());
      return 1;
    }
  };
  if (commandLine.Demo) {
    bool window = false;
#ifdef OSTREL_GUI
    window = !commandLine.Headless && DisplayAvailable();
#endif
    // The demo decides between window and terminal the same way and receives run to start each
    // session.
    return RunDemo(programFile, window, run);
  }
  // Statistics or a PGN export replace the session. They also fill in the default settings path,
  // but they do not create the settings folder.
  const bool report = commandLine.Stats || !commandLine.ExportPgn.empty();
  if (report) {
    if (commandLine.IniPath.empty())
      commandLine.IniPath = DefaultIniPath(programFile);
    return RunStoreReport(commandLine, DefaultStorePath(programFile, commandLine.IniPath));
  }
  if (commandLine.IniPath.empty()) {
    commandLine.IniPath = DefaultIniPath(programFile);
    std::string error;
    // A folder that cannot be created is only reported, and the session still starts.
    if (!MakeSettingsFolder(commandLine.IniPath, error))
      std::fprintf(stderr, "ostrel_ics: %s\n", error.c_str());
  }
  return run(commandLine);
}
