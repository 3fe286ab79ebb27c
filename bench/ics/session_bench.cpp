/*
 * Builds 200 random games of up to 120 plies each and writes every position as a board line. The
 * games are interleaved by ply, and the benchmark times a fresh session that follows them all
 * through ClassifyLine and HandleEvent. A check afterwards requires every line except each game's
 * first to count as exactly one ply. A second benchmark times ParseAnalysis on four kinds of
 * kibitz text, one of them a plain chat line.
 */
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "ics/analysis.h"
#include "ics/classify.h"
#include "ics/session.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int GameCount = 200;
constexpr int PliesPerGame = 120;

// The board line the server would send for pos, reached by `san`.
std::string BoardLine(const TPosition &pos, int gameNo, const std::string &san, TMove last) {
  // Ranks are written from 8 down to 1, one block of eight characters for each rank.
  std::string line = "<12>";
  for (int rank = 7; rank >= 0; --rank) {
    line += ' ';
    for (int file = 0; file < 8; ++file) {
      const int piece = pos.Board[MakeSquare(file, rank)];
      // Piece codes are signed, positive for White and negative for Black. The table holds
      // upper-case letters, so a Black knight (-N) has its 'N' lowered to 'n', and an empty square
      // (0) prints '-'.
      const char letter = PieceLetters[size_t(piece < 0 ? -piece : piece)];
      line += piece == 0 ? '-' : piece < 0 ? char(letter - 'A' + 'a') : letter;
    }
  }
  line += pos.SideToMove == TSide::White ? " W " : " B ";
  // After a two-square pawn push this is the push's file, so e2e4 gives 4; after any other move it
  // is -1.
  line += std::to_string((last.Flags & mfDoublePush) ? FileOf(last.To) : -1);
  for (int right : {crWhiteKingside, crWhiteQueenside, crBlackKingside, crBlackQueenside})
    line += (pos.Castling & right) ? " 1" : " 0";
  // Names, relation, clocks and time taken are fixed text; only the halfmove clock, game number,
  // move number and SAN change between lines.
  for (const std::string &token : {std::to_string(pos.HalfmoveClock), std::to_string(gameNo),
                                   std::string("Anna Bob 0 5 0 39 39"),
                                   std::string("281000 279500"), std::to_string(pos.FullmoveNumber),
                                   std::string("none (0:02.153)"), san, std::string("0 1 0")}) {
    line += ' ';
    line += token;
  }
  return line;
}

// Many observed games, interleaved as the server sends them: every line
// brings one move of one game.
std::vector<std::string> ObservedGames() {
  std::vector<std::vector<std::string>> games(GameCount);
  // A fixed seed and a plain linear congruential step give the same games on every run.
  unsigned seed = 2024;
  for (int g = 0; g < GameCount; ++g) {
    TPosition pos;
    (void)ParseFen(StandardFen, pos); // the standard position always reads
    games[size_t(g)].push_back(BoardLine(pos, g + 1, "none", TMove{}));
    for (int ply = 0; ply < PliesPerGame; ++ply) {
      TMoveList moves;
      GenerateMoves(pos, moves);
      // A game stops early at mate, at stalemate or when the halfmove clock reaches 100.
      if (moves.Count == 0 || pos.HalfmoveClock >= 100)
        break;
      seed = seed * 1103515245u + 12345u;
      const TMove m = moves.Moves[(seed >> 16) % unsigned(moves.Count)];
      const std::string san = MoveToSan(pos, m);
      MakeMove(pos, m);
      games[size_t(g)].push_back(BoardLine(pos, g + 1, san, m));
    }
  }
  std::vector<std::string> lines;
  // Lines go in ply order: every game's first line, then every game's second, and so on. Games
  // that have ended drop out. The bound includes PliesPerGame because a game holds up to 121
  // lines.
  for (size_t ply = 0; ply <= PliesPerGame; ++ply)
    for (const auto &game : games)
      if (ply < game.size())
        lines.push_back(game[ply]);
  return lines;
}

void BM_SessionFollowsBoardLines(benchmark::State &state) {
  const std::vector<std::string> lines = ObservedGames();
  TIcsEvent event;
  int64_t plies = 0;
  for (auto _ : state) {
    // A new session each iteration starts with no games, so the ply totals of different iterations
    // do not mix.
    TIcsSession session;
    for (const std::string &line : lines) {
      ClassifyLine(line, event);
      session.HandleEvent(event);
    }
    for (const auto &game : session.Games)
      plies += game->Game.PlyCount;
  }
  // Each game's first line is its start position and adds no ply, so one iteration expects lines
  // minus 200 plies. For example, 200 full games give 24,200 lines and 24,000 plies.
  const int64_t expected =
      static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(lines.size() - GameCount);
  if (plies != expected)
    state.SkipWithError("a board line was not followed as one move");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
  state.counters["lines"] = double(lines.size());
}
BENCHMARK(BM_SessionFollowsBoardLines)->Unit(benchmark::kMillisecond);

void BM_ParseAnalysis(benchmark::State &state) {
  TGame game;
  NewGame(game, StandardFen);
  // Three differently shaped analysis texts, plus one chat line that holds no analysis.
  const std::string messages[] = {
      "depth 20 score +0.35 time 12.5 nodes 1.2M pv e4 e5 Nf3 Nc6 Bb5 a6",
      "d20 +0.35/20 12.5s 1234knps 1.e4 e5 2.Nf3 Nc6",
      "info depth 18 seldepth 24 multipv 1 score cp -15 nodes 2345678 nps 1234567 time 1900 pv "
      "e2e4 c7c5 g1f3 d7d6",
      "nice game, well played",
  };
  for (auto _ : state)
    for (const std::string &message : messages)
      benchmark::DoNotOptimize(ParseAnalysis(game, message));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * std::size(messages)));
}
BENCHMARK(BM_ParseAnalysis);

} // namespace
BENCHMARK_MAIN();
