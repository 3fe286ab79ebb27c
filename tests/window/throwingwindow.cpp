// The window program for the error report test: the same window, but a
// console command "boom" throws from its key handler, as a fault in any
// handler would.

#include "app/mainform.h"
#include "app/windowapp.h"

#include <clocale>
#include <filesystem>
#include <stdexcept>
#include <vector>

int main(int argc, char **argv) {
  std::setlocale(LC_NUMERIC, "C");
  const TCommandLine commandLine =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  std::error_code error;
  const std::string programFile = std::filesystem::read_symlink("/proc/self/exe", error).string();
  return RunWindow(commandLine, programFile, argc, argv, [](TMainForm &form) {
    form.OnConsoleCommand = [](const std::string &command) {
      if (command == "boom")
        throw std::runtime_error("Injected for a test: " + command);
    };
  });
}
