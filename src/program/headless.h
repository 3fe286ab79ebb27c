#pragma once
// The program without a window: the computer account's main job on a server
// or a small machine, and the self-test.

#include "program/commandline.h"

#include <string>

// programFile is the running program's own path. The exit code.
int RunHeadless(const TCommandLine &commandLine, const std::string &programFile);
