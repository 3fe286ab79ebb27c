/*
 * Helpers for the store tests: a temporary folder removed with everything in it, whole-file reads
 * and writes, and a ready-made blitz game whose moves have fixed times, so that sums and averages
 * can be worked out by hand.
 */
#include "storefixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TStoreFolder::TStoreFolder() {
  std::string pattern = (fs::temp_directory_path() / "ostrel-store-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer in place, and pattern.data() is writable, so Root
  // receives the created name.
  Root = mkdtemp(pattern.data());
}

TStoreFolder::~TStoreFolder() {
  std::error_code ignored;
  // Gives the owner full access again so that remove_all can delete files a test made read-only.
  // The error_code overloads keep failures from throwing out of the destructor.
  fs::permissions(Root, fs::perms::owner_all, ignored);
  fs::remove_all(Root, ignored);
}

// Reads the whole file as raw bytes, with no newline translation.
std::string FileBytes(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string &path, const std::string &bytes) {
  // The temporary stream truncates the file and closes it at the end of the statement.
  std::ofstream(path, std::ios::binary) << bytes;
}

TGameFacts BlitzGame(const std::string &opponent, int64_t startTime, bool rated) {
  TGameFacts facts;
  facts.Server = "FICS";
  facts.White = "OstrelBot";
  facts.Black = opponent;
  facts.WhiteElo = 1834;
  facts.Rated = rated;
  facts.Type = "blitz";
  facts.TimeControl = "300+0";
  facts.Variant = "chess";
  facts.UserIsWhite = true;
  facts.EnginePlays = true;
  facts.EngineName = "Stockfish 15.1";
  facts.StartTime = startTime;
  return facts;
}

// Every ply takes 1000 ms. Clocks drop by 1000 per full move, so plies 0 and 1 show 299000 and
// plies 2 and 3 show 298000. Engine plies have depth 10 + ply, so 10, 12, 14 and so on, with 700
// ms of search, 2 ms of handling and 298 ms of lag.
std::vector<TMoveFacts> EngineMoves(int plies) {
  static const char *const sans[] = {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6"};
  std::vector<TMoveFacts> moves;
  for (int ply = 0; ply < plies; ++ply) {
    TMoveFacts move;
    move.Ply = ply;
    move.San = sans[ply % 8];
    move.Mine = ply % 2 == 0;
    move.SpentMs = 1000;
    move.ClockMs = 300000 - 1000 * (ply / 2 + 1);
    if (move.Mine) {
      move.ByEngine = true;
      move.Depth = 10 + ply;
      move.Score = "+0.30";
      move.Nodes = 100000;
      move.ThinkMs = 700;
      move.HandlingMs = 2;
      move.LagMs = 298;
    }
    moves.push_back(move);
  }
  return moves;
}

int64_t StoreGame(TGameStore &store, const TGameFacts &facts, const std::string &result,
                  const std::string &reason, int plies) {
  const int64_t id = store.BeginGame(facts);
  store.AddMoves(id, EngineMoves(plies));
  // The game ends 300 s after its start. The result of AddMoves is not checked.
  store.EndGame(id, TGameEnd{result, reason, facts.StartTime + 300, "[Event \"x\"]\r\n"});
  return id;
}
