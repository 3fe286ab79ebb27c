#pragma once

// Prints a perft and a miniature's PGN; the exit code.
int RunChessDemo();
