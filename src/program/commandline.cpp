/*
 * Turns the argument words into a TCommandLine in one left-to-right scan. Flags set a field, and
 * options with a value take the next word. The first error stops the scan with line.Error set and
 * the rest unread. Once every word is accepted, CheckReportOptions rejects report options given
 * without a report or beside another mode. ParseDay turns the --since date into Unix seconds at
 * midnight UTC, and UsageText is the help printed for --help or an error.
 */
#include "program/commandline.h"

#include <cstdio>
#include <ctime>

namespace {

// The word after an option, or the error that it is missing.
bool TakeValue(const std::vector<std::string> &arguments, size_t &i, const char *what,
               std::string &value, TCommandLine &line) {
  // A missing next word and an empty next word are both errors: "--opponent" as the last word
  // gives "--opponent needs a handle". On success, i is left on the value, so the caller's loop
  // steps past it.
  if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
    line.Error = arguments[i] + " needs " + what;
    return false;
  }
  value = arguments[++i];
  return true;
}

// Options of the store's reports need a report to belong to.
void CheckReportOptions(TCommandLine &line, bool since) {
  // Only the first error is kept.
  if (!line.Error.empty())
    return;
  // A report is --stats or --export-pgn. --since needs either one, while --opponent needs
  // --export-pgn itself. Neither report goes with the self-test, either demo or --connect;
  // --headless, --help and --ini are not checked here.
  const bool report = line.Stats || !line.ExportPgn.empty();
  if (since && !report)
    line.Error = "--since goes with --stats or --export-pgn";
  else if (!line.Opponent.empty() && line.ExportPgn.empty())
    line.Error = "--opponent goes with --export-pgn";
  else if (report && (line.SelfTest || line.Demo || line.ChessDemo || line.Connect))
    line.Error = "--stats and --export-pgn run on their own";
}

} // namespace

int64_t ParseDay(const std::string &text) {
  int year = 0, month = 0, day = 0;
  char tail = 0;
  // The date needs exactly ten characters and three numbers read, so "2024-1-05" fails on its
  // length alone.
  if (text.size() != 10 ||
      std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3)
    return -1;
  // The zeroed fields leave the time at 00:00:00.
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  // timegm reads the fields as UTC and normalizes them in place, which the check below relies on.
  // "2023-02-29" comes back as March 1 and "2024-13-01" as January of the next year, so both give
  // -1. "1970-01-02" passes and gives 86400.
  const int64_t seconds = timegm(&parts);
  // timegm moves days out of range into the next month: such a date is refused.
  if (parts.tm_mday != day || parts.tm_mon != month - 1 || year < 1970)
    return -1;
  return seconds;
}

TCommandLine ParseCommandLine(const std::vector<std::string> &arguments) {
  TCommandLine line;
  bool since = false;
  // A repeated flag or option leaves the last value given; a second --since replaces the first
  // date.
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string &word = arguments[i];
    // Only at index 0 does --selftest set the flag. Anywhere else it falls through to the "must
    // come first" branch below.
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
    else if (word == "--stats")
      line.Stats = true;
    else if (word == "--export-pgn") {
      if (!TakeValue(arguments, i, "the path of a PGN file", line.ExportPgn, line))
        return line;
    } else if (word == "--opponent") {
      if (!TakeValue(arguments, i, "a handle", line.Opponent, line))
        return line;
    } else if (word == "--since") {
      std::string day;
      if (!TakeValue(arguments, i, "a date as YYYY-MM-DD", day, line))
        return line;
      // The test is < 0 because 1970-01-01 is a valid day with the value 0.
      line.SinceUnix = ParseDay(day);
      if (line.SinceUnix < 0) {
        line.Error = "--since needs a date as YYYY-MM-DD, not " + day;
        return line;
      }
      // A separate flag is kept because SinceUnix alone cannot tell "--since 1970-01-01" from no
      // --since, and CheckReportOptions needs to know.
      since = true;
    } else if (word == "--ini") {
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
  // This is reached only when no word was refused, so the report rules see the finished line.
  CheckReportOptions(line, since);
  return line;
}

std::string UsageText() {
  return "Usage: ostrel_ics [--selftest] [--headless] [--ini PATH] [--connect] [--demo]\n"
         "                  [--chess-demo] [--help]\n"
         "       ostrel_ics [--ini PATH] --stats [--since DATE]\n"
         "       ostrel_ics [--ini PATH] --export-pgn FILE [--since DATE] [--opponent H]\n"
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
         "  --stats     the account's games in the game store per pool (type and\n"
         "              rated): games, score, wins/draws/losses, losses on time,\n"
         "              average lag and engine depth, and the median time per game\n"
         "              of the engine, of the program's own handling and of lag\n"
         "  --export-pgn FILE  writes the finished games of the game store to FILE\n"
         "  --since DATE  only games started on DATE (YYYY-MM-DD, UTC) or later\n"
         "  --opponent H  only games against H\n"
         "              The game store is games.sqlite beside the settings file, or\n"
         "              ~/.local/share/ostrel-ics/games.sqlite for an installed program\n"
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
