#pragma once
// SIGINT and SIGTERM ask the program to end cleanly. One more than the
// program has said it handles ends it at once.

// Installs the handlers (without restarting interrupted calls, so a wait on
// the terminal returns).
void InstallStopSignals();
bool StopRequested();
// How many stop signals arrived.
int StopRequests();
// The program now handles a second signal itself (it is finishing a game and
// the second means: leave now); only a third ends it from the handler.
void AllowSecondStop();
// Readable once a stop was asked for, so a loop asleep in poll() wakes even
// when the signal came just before it went to sleep; -1 before the install.
int StopSignalDescriptor();
