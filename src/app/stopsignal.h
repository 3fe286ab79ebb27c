#pragma once
// SIGINT and SIGTERM ask the program to end cleanly; a second one ends it at
// once.

// Installs the handlers (without restarting interrupted calls, so a wait on
// the terminal returns).
void InstallStopSignals();
bool StopRequested();
