/*
 * Checks an engine program, a Polyglot book and a PGN path with std::filesystem and POSIX calls.
 * Each check returns an empty string when the file passes, or a message naming the path. For a PGN
 * file that does not exist yet, the check creates and then removes a probe file in its folder.
 */
#include "dialogs/pathchecks.h"

#include "engine/book.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

std::string CheckEngineProgram(const std::string &path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // The error_code overload does not throw, so a failing query gets the same message as a missing
  // path.
  if (error || !fs::exists(status))
    return "The engine program " + path + " does not exist.";
  if (!fs::is_regular_file(status))
    return path + " is not a program file.";
  // X_OK is true for root whenever any execute bit is set: the bits decide.
  const fs::perms bits = status.permissions();
  const bool anyExec =
      (bits & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
      fs::perms::none;
  if (!anyExec || ::access(path.c_str(), X_OK) != 0)
    return path + " is not a program that can be run.";
  return {};
}

std::string CheckPolyglotBook(const std::string &path) {
  std::error_code error;
  if (!fs::exists(path, error))
    return "The book " + path + " does not exist.";
  TBook book;
  if (!book.Open(path))
    return path + " is not a Polyglot opening book (.bin).";
  return {};
}

std::string CheckPgnFile(const std::string &path) {
  const std::string refused = "Cannot write " + path;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status))
      return refused + ": it is not a file.";
    // Append mode leaves the existing contents as they are; only the opening is tested.
    std::FILE *file = std::fopen(path.c_str(), "ab");
    if (!file)
      return refused + ".";
    std::fclose(file);
    return {};
  }
  fs::path folder = fs::path(path).parent_path();
  // A bare file name has no parent, so the current folder is checked.
  if (folder.empty())
    folder = ".";
  if (!fs::is_directory(folder, error))
    return refused + ": the folder " + folder.string() + " does not exist.";
  // Permission bits alone do not tell (root writes anywhere, a read-only
  // mount refuses everyone): try the folder itself.
  const fs::path probe = folder / (".ostrel_ics_probe_" + std::to_string(::getpid()));
  // The x flag makes fopen fail when a file of the probe's name already exists, so such a file is
  // never truncated or removed.
  std::FILE *file = std::fopen(probe.c_str(), "wbx");
  if (!file)
    return refused + ": the folder cannot be written.";
  std::fclose(file);
  fs::remove(probe, error);
  return {};
}
