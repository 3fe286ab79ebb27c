#pragma once
// The game store's reports on the command line: --stats and --export-pgn.

#include "program/commandline.h"

#include <string>

// Prints the statistics table or writes the PGN file; the exit code: 0 when
// done, 1 when the store or the file could not be used (said on stderr).
int RunStoreReport(const TCommandLine &commandLine, const std::string &storePath);
