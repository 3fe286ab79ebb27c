#pragma once
// The program with its window: the application object, the assets, the main
// window and the message loop.

#include "program/commandline.h"

#include <functional>
#include <string>

class TMainForm;

// A display the window can be shown on is named in the environment.
bool DisplayAvailable();
// Runs until the main window is closed; the exit code. prepare sees the main
// window before it is shown (the end-to-end tests hook it there).
int RunWindow(const TCommandLine &commandLine, const std::string &programFile, int argc,
              char **argv, const std::function<void(TMainForm &form)> &prepare = {});
