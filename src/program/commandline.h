#pragma once
// The program's command line:
//   ostrel_ics [--selftest] [--headless] [--ini PATH] [--connect] [--demo]
//              [--chess-demo] [--help]
//   ostrel_ics [--ini PATH] --stats [--since DATE]
//   ostrel_ics [--ini PATH] --export-pgn FILE [--since DATE] [--opponent HANDLE]
// "--selftest" counts only as the first argument, spelt exactly so.

#include <cstdint>
#include <string>
#include <vector>

struct TCommandLine {
  bool SelfTest = false;
  bool Headless = false;
  bool Demo = false;      // the computer account against the local demonstration server
  bool ChessDemo = false; // a perft and a miniature from the chess core
  bool Connect = false;   // the window connects at once
  bool Help = false;
  bool Stats = false;    // the game store's figures as a table
  std::string ExportPgn; // the game store's games into this PGN file
  int64_t SinceUnix = 0; // --since: games from this day on (00:00 UTC)
  std::string Opponent;  // --opponent: only games against this handle
  std::string IniPath;   // empty: the default place (see fileplaces.h)
  std::string Error;     // set when the line cannot be used
};

TCommandLine ParseCommandLine(const std::vector<std::string> &arguments);
// "2026-12-01" → its 00:00 UTC in Unix seconds; -1 when it is no such date.
int64_t ParseDay(const std::string &text);
std::string UsageText();
