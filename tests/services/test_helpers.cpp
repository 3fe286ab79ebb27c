#include "test_helpers.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

std::string ReadText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

TScopedSecretPlace::TScopedSecretPlace(const std::string &folder, const std::string &machineId) {
  Current = {folder + "/config/ostrel-ics/password.key", folder + "/machine-id"};
  WriteText(Current.MachineIdFile, machineId + "\n");
  Previous = SetSecretPlace(Current);
  SetKeyringUse(false);
}

TScopedSecretPlace::~TScopedSecretPlace() {
  SetSecretPlace(Previous);
  SetKeyringUse(true);
}

namespace {

bool Activate(const std::string &name) {
  if (!std::setlocale(LC_ALL, name.c_str()))
    return false;
  try {
    std::locale::global(std::locale(name));
  } catch (const std::runtime_error &) {
    std::setlocale(LC_ALL, "C");
    return false;
  }
  return true;
}

// glibc reads LOCPATH at each setlocale, so a locale compiled into the build
// folder can be switched to without installing it on the machine.
bool BuildGermanLocale() {
  const fs::path root = fs::path(OSTREL_BINARY_DIR) / "test-locales";
  const fs::path target = root / "de_DE.UTF-8";
  if (!fs::exists(target / "LC_NUMERIC")) {
    const fs::path work = root / ("work" + std::to_string(getpid()));
    std::error_code ignored;
    fs::create_directories(work, ignored);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (work / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    fs::rename(work / "de_DE.UTF-8", target, ignored); // another test process may have won
    fs::remove_all(work, ignored);
  }
  setenv("LOCPATH", root.c_str(), 1);
  return fs::exists(target / "LC_NUMERIC");
}

} // namespace

bool UseLocale(const std::string &name) {
  if (Activate(name))
    return true;
  if (name != "de_DE.UTF-8" || !BuildGermanLocale())
    return false;
  return Activate(name);
}

// glibc's setlocale keeps the parsed LOCPATH list for the rest of the process.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:argz_add_sep\n";
}
