/*
 * Finds the executable a program name or path stands for. A bare name is looked up in each folder
 * of a colon-separated search list, then in the extra folders, and the first executable regular
 * file found wins. A path with a slash is returned unchanged when it is absolute, or joined to a
 * base folder otherwise.
 */
#include "base/programsearch.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsExecutableFile(const std::string &path) {
  struct stat info {};
  // stat follows symbolic links; S_ISREG keeps out directories, which can have execute permission
  // too.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

} // namespace

const std::vector<std::string> &GamesFolders() {
  static const std::vector<std::string> folders = {"/usr/games", "/usr/local/games"};
  return folders;
}

std::string FindOnSearchPath(const std::string &name, const std::string &pathVariable,
                             const std::vector<std::string> &extraFolders) {
  // Names with a slash are paths, which ResolveProgramPath handles without searching.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return {};
  std::vector<std::string> folders;
  for (size_t start = 0;;) {
    const size_t end = pathVariable.find(':', start);
    const std::string folder = pathVariable.substr(start, end - start);
    // An empty entry means the current folder. For example, "/bin::/usr/bin" yields "/bin", "."
    // and "/usr/bin", and a trailing colon adds ".".
    folders.push_back(folder.empty() ? "." : folder);
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  // The extra folders are searched only after every entry of the list.
  folders.insert(folders.end(), extraFolders.begin(), extraFolders.end());
  for (const std::string &folder : folders) {
    const std::string candidate = folder + "/" + name;
    if (IsExecutableFile(candidate))
      return candidate;
  }
  return {};
}

std::string ResolveProgramPath(const std::string &path, const std::string &baseFolder) {
  if (path.empty())
    return {};
  if (path.find('/') == std::string::npos) {
    const char *searchPath = std::getenv("PATH");
    // Used when PATH is not set at all.
    return FindOnSearchPath(path, searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin",
                            GamesFolders());
  }
  if (path[0] == '/' || baseFolder.empty())
    return path;
  // For example, "engines/x" with the base folder "/opt/app" gives "/opt/app/engines/x". Whether
  // that file exists is not checked.
  return (baseFolder.back() == '/' ? baseFolder : baseFolder + "/") + path;
}
