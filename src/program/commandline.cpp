#include "program/commandline.h"

TCommandLine ParseCommandLine(const std::vector<std::string> &arguments) {
  TCommandLine line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string &word = arguments[i];
    if (word == "--selftest" && i == 0)
      line.SelfTest = true;
    else if (word == "--headless")
      line.Headless = true;
    else if (word == "--connect")
      line.Connect = true;
    else if (word == "--demo")
      line.Demo = true;
    else if (word == "--chess-demo")
      line.ChessDemo = true;
    else if (word == "--help" || word == "-h")
      line.Help = true;
    else if (word == "--ini") {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        line.Error = "--ini needs the path of a settings file";
        return line;
      }
      line.IniPath = arguments[++i];
    } else if (word == "--selftest") {
      line.Error = "--selftest must come first";
      return line;
    } else {
      line.Error = "unknown argument: " + word;
      return line;
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: ostrel_ics [--selftest] [--headless] [--ini PATH] [--connect] [--demo]\n"
         "                  [--chess-demo] [--help]\n"
         "\n"
         "  --selftest  (first argument only) log in with the settings' server, run a\n"
         "              short script, print the board line and the summary, and exit\n"
         "  --headless  run without a window: console on standard output, commands\n"
         "              from standard input, the engine plays when the settings file\n"
         "              says EngineAccount=1\n"
         "  --ini PATH  the settings file (default: ostrel_ics.ini next to the program,\n"
         "              or ~/.config/ostrel-ics/ostrel_ics.ini for an installed one);\n"
         "              logs and relative paths are taken beside it\n"
         "  --connect   the window connects to the settings' server at once, as F2\n"
         "  --demo      Stockfish plays a one-minute game as the computer account on a\n"
         "              local demonstration server (no internet): in the window,\n"
         "              connected at once, or in the terminal without a display;\n"
         "              the game's PGN is printed at the end\n"
         "  --chess-demo  a perft and a miniature from the chess core\n"
         "  --help      this text\n"
         "\n"
         "Output without a window: server lines as they come, chats as \"[key] text\",\n"
         "engine lines as \"[engine] text\", moves as \"[game N] ...\", the status line\n"
         "as \"[status] text\" when it changes, messages as \"* text\"; warnings go to\n"
         "standard error as \"! text\". SIGINT or SIGTERM logs out and exits; a second\n"
         "one exits at once. OSTREL_SELFTEST_TIMEOUT_MS shortens the self-test's\n"
         "20 s login limit (tests). OSTREL_ASSETS names a folder with fonts/ and pieces/\n"
         "to take the window's look from instead of the program's own resources.\n"
         "OSTREL_DEMO_ENGINE names the engine of --demo instead of stockfish.\n";
}
