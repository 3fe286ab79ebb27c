#pragma once
// "--demo": the computer account at work without the internet. Starts the
// demonstration server (installed with the program) on a loopback port,
// writes settings for it into a private temporary folder (computer account
// on, Stockfish, one minute on the clock, timeseal v2, a fresh password) and
// runs the program against it: the window, connected at once, until the user
// closes it; or, without a display, the terminal until the game is over. The
// game's PGN is printed at the end and the folder removed.

#include "program/commandline.h"

#include <functional>
#include <string>

// The demonstration server for the program file: beside it, in
// ../libexec/ostrel-ics/ (installed) or in ../demo/ (the build tree); empty
// when there is none.
std::string FindDemoServer(const std::string &programFile);

// The engine OSTREL_DEMO_ENGINE names (a name on PATH or a path) when set,
// else "stockfish" on PATH or in the games folders; empty when there is none.
std::string FindDemoEngine();

// The settings file's text for the server's port and the account's password.
std::string DemoSettings(int port, const std::string &password, const std::string &engine);

// run starts the program with a command line (the window when window is
// true, else the terminal) and returns its exit code. The exit code.
int RunDemo(const std::string &programFile, bool window,
            const std::function<int(const TCommandLine &)> &run);
