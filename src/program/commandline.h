#pragma once
// The program's command line:
//   ostrel_ics [--selftest] [--headless] [--ini PATH] [--connect] [--demo]
//              [--chess-demo] [--help]
// "--selftest" counts only as the first argument, spelt exactly so.

#include <string>
#include <vector>

struct TCommandLine {
  bool SelfTest = false;
  bool Headless = false;
  bool Demo = false;      // the computer account against the local demonstration server
  bool ChessDemo = false; // a perft and a miniature from the chess core
  bool Connect = false;   // the window connects at once
  bool Help = false;
  std::string IniPath; // empty: the default place (see fileplaces.h)
  std::string Error;   // set when the line cannot be used
};

TCommandLine ParseCommandLine(const std::vector<std::string> &arguments);
std::string UsageText();
