/*
 * Runs the command-line reports on an existing game store: it opens the store once, then either
 * exports the selected games as one PGN file or prints the statistics table for games since the
 * given time. Every failure is reported on stderr with exit code 1.
 */
#include "program/storereport.h"

#include "program/storedpgn.h"
#include "services/atomicfile.h"
#include "store/gamestore.h"
#include "store/statistics.h"
#include "store/storedgames.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {

int ExportPgn(TGameStore &store, const TCommandLine &commandLine) {
  std::string text;
  int written = 0;
  // Games are chosen by the since-time and opponent from the command line; a game whose PGN comes
  // back empty is skipped and not counted.
  for (const TStoredGame &game :
       StoredGames(store, {commandLine.SinceUnix, commandLine.Opponent, -1})) {
    const std::string pgn = StoredGamePgn(store, game);
    if (pgn.empty())
      continue;
    text += pgn;
    ++written;
  }
  std::string error;
  // The file is written only after all games are gathered, so a failed write leaves any earlier
  // export whole.
  if (!WriteFileAtomic(commandLine.ExportPgn, text, &error)) {
    std::fprintf(stderr, "ostrel_ics: %s\n", error.c_str());
    return 1;
  }
  std::printf("%d game%s written to %s\n", written, written == 1 ? "" : "s",
              commandLine.ExportPgn.c_str());
  return 0;
}

} // namespace

int RunStoreReport(const TCommandLine &commandLine, const std::string &storePath) {
  std::error_code ignored;
  if (!std::filesystem::exists(storePath, ignored)) {
    std::fprintf(stderr, "ostrel_ics: no game store at %s yet\n", storePath.c_str());
    return 1;
  }
  TGameStore store;
  if (store.Open(storePath, int64_t(std::time(nullptr))) != TStoreState::Open) {
    std::fprintf(stderr, "ostrel_ics: %s\n", store.Problem().c_str());
    return 1;
  }
  if (!commandLine.ExportPgn.empty())
    return ExportPgn(store, commandLine);
  std::fputs(StatisticsTable(PoolStatistics(store, commandLine.SinceUnix)).c_str(), stdout);
  return 0;
}
