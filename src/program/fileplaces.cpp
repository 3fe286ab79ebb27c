/*
 * Decides where the settings file and the game store live. RunningFacts gathers the environment,
 * the home folder, whether the program lies in an installed tree and whether its folder is
 * writable into a TPlaceFacts. The Choose functions turn such facts into paths with no other
 * input, so they can be tried with made-up facts. ChooseStorePath calls ChooseIniPath again to
 * tell whether the settings file it is given is the one in the config folder.
 */
#include "program/fileplaces.h"

#include "program/appcore.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

const char *const DesktopId = OSTREL_DESKTOP_ID;

namespace {

std::string Env(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}

// Used when HOME is unset: the home folder from the password entry of the running user, or empty.
std::string AccountHome() {
  if (const passwd *account = getpwuid(getuid()); account && account->pw_dir)
    return account->pw_dir;
  return "";
}

} // namespace

std::string ChooseIniPath(const TPlaceFacts &facts) {
  const std::string beside = SiblingFile(facts.ProgramFile, ".ini");
  // A program outside an installed tree keeps its files beside itself only while it can write
  // there; otherwise it falls through to the config folder.
  if (!facts.InstalledTree && facts.FolderWritable)
    return beside;
  // Relative values are to be ignored, so a stray setting cannot put the
  // file wherever the program happens to be started.
  fs::path config;
  if (fs::path(facts.ConfigHome).is_absolute())
    config = facts.ConfigHome;
  else if (fs::path(facts.Home).is_absolute())
    config = fs::path(facts.Home) / ".config";
  else
    return beside; // no home at all: beside the program is all there is
  return (config / "ostrel-ics" / "ostrel_ics.ini").string();
}

std::string ChooseStorePath(const TPlaceFacts &facts, const std::string &iniPath) {
  const fs::path beside = fs::path(iniPath).parent_path() / "games.sqlite";
  const std::string configIni = ChooseIniPath(facts);
  // The store lies beside the settings file unless that file is the config-folder one: a settings
  // file given elsewhere, or one that lies beside the program anyway, keeps its store next to it.
  if (iniPath != configIni || configIni == SiblingFile(facts.ProgramFile, ".ini"))
    return beside.string();
  fs::path data;
  if (fs::path(facts.DataHome).is_absolute())
    data = facts.DataHome;
  else if (fs::path(facts.Home).is_absolute())
    data = fs::path(facts.Home) / ".local" / "share";
  else
    return beside.string();
  return (data / "ostrel-ics" / "games.sqlite").string();
}

bool InInstalledTree(const std::string &programFile) {
  const fs::path folder = fs::path(programFile).parent_path();
  std::error_code error;
  return fs::is_regular_file(
      folder / ".." / "share" / "applications" / (std::string(DesktopId) + ".desktop"), error);
}

namespace {

TPlaceFacts RunningFacts(const std::string &programFile) {
  TPlaceFacts facts;
  facts.ProgramFile = programFile;
  facts.InstalledTree = InInstalledTree(programFile);
  // access checks the folder for writing; any failure, a missing folder included, counts as not
  // writable.
  facts.FolderWritable = access(fs::path(programFile).parent_path().c_str(), W_OK) == 0;
  facts.ConfigHome = Env("XDG_CONFIG_HOME");
  facts.Home = Env("HOME");
  if (facts.Home.empty())
    facts.Home = AccountHome();
  facts.DataHome = Env("XDG_DATA_HOME");
  return facts;
}

} // namespace

std::string DefaultIniPath(const std::string &programFile) {
  return ChooseIniPath(RunningFacts(programFile));
}

std::string DefaultStorePath(const std::string &programFile, const std::string &iniPath) {
  return ChooseStorePath(RunningFacts(programFile), iniPath);
}

bool MakeSettingsFolder(const std::string &iniPath, std::string &error) {
  const fs::path folder = fs::path(iniPath).parent_path();
  std::error_code failure;
  // A settings path without a folder needs no folder made.
  if (folder.empty() || fs::is_directory(folder, failure))
    return true;
  if (!fs::create_directories(folder, failure)) {
    error = "Cannot make the settings folder " + folder.string() + ": " + failure.message();
    return false;
  }
  // Narrowing the new folder to its owner may fail without effect on the result: the folder still
  // counts as made.
  fs::permissions(folder, fs::perms::owner_all, failure);
  return true;
}
