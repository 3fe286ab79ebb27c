#pragma once
// The program with its window: the application object, the assets, the main
// window and the message loop.

#include "program/commandline.h"

#include <string>

// A display the window can be shown on is named in the environment.
bool DisplayAvailable();
// Runs until the main window is closed; the exit code.
int RunWindow(const TCommandLine &commandLine, const std::string &programFile, int argc,
              char **argv);
