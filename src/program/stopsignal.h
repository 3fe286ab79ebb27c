#pragma once
// SIGINT and SIGTERM ask the program to end cleanly; a second one ends it at
// once.

// Installs the handlers (without restarting interrupted calls, so a wait on
// the terminal returns).
void InstallStopSignals();
bool StopRequested();
// Readable once a stop was asked for, so a loop asleep in poll() wakes even
// when the signal came just before it went to sleep; -1 before the install.
int StopSignalDescriptor();
