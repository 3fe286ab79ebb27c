/*
 * Builds the PGN of a stored game: a game that still has its own text gets it back unchanged,
 * otherwise the header comes from the game's row in the games table and the TStoredGame fields,
 * and the moves are replayed from the moves table onto a game started from the row's start
 * position. WritePgn then prints that replayed game with one clock comment per played ply.
 */
#include "program/storedpgn.h"

#include "chess/game.h"
#include "chess/notation.h"
#include "chess/pgn.h"
#include "ics/icsgame.h"
#include "store/gamestore.h"
#include "store/storedgames.h"

#include <ctime>

namespace {

// When localtime_r fails, the question-mark date stays; 16 bytes hold the ten-character date and
// its terminator.
std::string DateOf(int64_t unixSeconds) {
  const std::time_t time = std::time_t(unixSeconds);
  std::tm local{};
  char text[16] = "????.??.??";
  if (localtime_r(&time, &local))
    std::strftime(text, sizeof text, "%Y.%m.%d", &local);
  return text;
}

// The stored plies in order, as far as they read as moves of the game.
std::vector<std::string> PlayStoredMoves(TGameStore &store, int64_t gameId, bool clocked,
                                         TGame &game) {
  std::vector<std::string> comments;
  TSqlStatement moves(store.Db().Handle(),
                      "SELECT san, clock_ms FROM moves WHERE game_id = ?1 ORDER BY ply");
  moves.Bind(1, gameId);
  // Stops at the first stored move that does not parse in the current position, or at MaxPlies, so
  // only the readable beginning of the game is kept.
  while (moves.Step() && game.PlyCount < MaxPlies) {
    TMove move;
    if (!ParseMove(game.Pos, moves.Text(0), move))
      break;
    PlayMove(game, move);
    // Every played ply adds exactly one entry, empty when the game is untimed or the clock column
    // is NULL, so comments and plies stay in step.
    comments.push_back(clocked && !moves.IsNull(1) ? ClockComment(moves.Int(1)) : "");
  }
  return comments;
}

} // namespace

std::string StoredGamePgn(TGameStore &store, const TStoredGame &game) {
  // A closed store can only give back the kept text, which here may be empty.
  if (!game.Pgn.empty() || !store.IsOpen())
    return game.Pgn;
  TSqlStatement row(store.Db().Handle(),
                    "SELECT server, white_elo, black_elo, start_fen FROM games WHERE id = ?1");
  if (!row.Bind(1, game.Id).Step())
    return {};
  TPgnHeader header;
  // For example, server "srv" with a rated game of type "blitz" gives "srv rated blitz game"; an
  // empty Type gives "srv game".
  header.Event = row.Text(0) +
                 (game.Type.empty() ? "" : (game.Rated ? " rated " : " unrated ") + game.Type) +
                 " game";
  header.Site = row.Text(0);
  header.White = game.White;
  header.Black = game.Black;
  header.Result = game.Result.empty() ? "*" : game.Result;
  header.Date = DateOf(game.StartTime);
  header.Extra.emplace_back("TimeControl", game.TimeControl.empty() ? "-" : game.TimeControl);
  // An Elo of 0 or less is left out of the header.
  for (const auto &[tag, column] : {std::pair{"WhiteElo", 1}, {"BlackElo", 2}})
    if (row.Int(column) > 0)
      header.Extra.emplace_back(tag, std::to_string(row.Int(column)));
  TGame record;
  NewGame(record, row.Text(3));
  // Both an empty time control and "-" count as untimed, so no clock comments are written.
  const bool clocked = !game.TimeControl.empty() && game.TimeControl != "-";
  const std::vector<std::string> comments = PlayStoredMoves(store, game.Id, clocked, record);
  return WritePgn(record, header, comments) + "\r\n";
}
