#pragma once
// Where the settings file lives, and with it the logs (they are named after
// it and lie beside it). A program run from its build folder keeps its files
// beside itself. An installed program keeps them in the user's config folder:
// its own folder is shared and usually not writable, and one settings file per
// user is what an installed program is expected to have.

#include <string>

// The desktop id that installing gives the program; an installed tree is
// recognised by its desktop entry beside the program's folder.
extern const char *const DesktopId;

struct TPlaceFacts {
  std::string ProgramFile;
  bool InstalledTree = false; // <folder>/../share/applications/<DesktopId>.desktop exists
  bool FolderWritable = true; // the program's folder
  std::string ConfigHome;     // $XDG_CONFIG_HOME
  std::string Home;           // $HOME, or the account's home folder
  std::string DataHome;       // $XDG_DATA_HOME
};

// The settings file for these facts: beside the program, or
// <config>/ostrel-ics/ostrel_ics.ini with <config> = $XDG_CONFIG_HOME when it
// is an absolute path, else $HOME/.config.
std::string ChooseIniPath(const TPlaceFacts &facts);

// The game store for these facts and settings file: with the settings file
// of an installed program, <data>/ostrel-ics/games.sqlite with <data> =
// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share;
// with any other settings file, games.sqlite beside it.
std::string ChooseStorePath(const TPlaceFacts &facts, const std::string &iniPath);

// The program's folder lies in an installed tree.
bool InInstalledTree(const std::string &programFile);

// ChooseIniPath for the running program, from its environment and files.
std::string DefaultIniPath(const std::string &programFile);

// ChooseStorePath for the running program.
std::string DefaultStorePath(const std::string &programFile, const std::string &iniPath);

// Creates the folder of the settings file (mode 0700) when it is missing.
// False with the reason when it cannot be made.
bool MakeSettingsFolder(const std::string &iniPath, std::string &error);
