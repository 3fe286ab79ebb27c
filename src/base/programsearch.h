#pragma once
// Finding a program the user named, the way a Linux shell and the Debian
// packages expect: a bare name on PATH and then in the games folders, a
// relative path from a given folder, an absolute path as it is.

#include <string>
#include <vector>

// The folders searched after PATH; Debian installs engines there.
const std::vector<std::string> &GamesFolders();

// The first executable regular file called name in the folders of
// pathVariable (':'-separated; an empty entry is the current folder) and then
// in extraFolders; empty when there is none. name must hold no '/'.
std::string FindOnSearchPath(const std::string &name, const std::string &pathVariable,
                             const std::vector<std::string> &extraFolders);

// The file a program setting names: a name without '/' is looked up on PATH
// and in the games folders, a relative path starts from baseFolder, an
// absolute path stays. Empty when a bare name is found nowhere or path is empty.
std::string ResolveProgramPath(const std::string &path, const std::string &baseFolder);
