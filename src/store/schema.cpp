/*
 * Holds the SQL for each schema step in a list built once, on the first call, and returned by
 * reference. Since SchemaVersion is the list's size, appending a step raises the version. Step 1
 * creates the games, moves and opponents tables. Step 2 adds per-game time totals, an opponent
 * column and an outcome column, fills the two derived columns for rows already stored, and indexes
 * games by start time and by opponent.
 */
#include "store/schema.h"

const std::vector<std::string_view> &SchemaSteps() {
  // A function-local static is built once and lives for the whole run, so the string_views, which
  // point at string literals, stay valid for every caller. In step 2 the opponent is black when
  // user_white is 1 and white otherwise. The outcome is 1 for an account win, -1 for a loss, 0 for
  // a draw, and NULL for "*" or any other result. For example, user_white 0 with result '1-0'
  // gives -1.
  static const std::vector<std::string_view> steps = {
      // 1: the games, their moves and the opponents.
      R"(
CREATE TABLE games (
  id INTEGER PRIMARY KEY,
  server TEXT NOT NULL, white TEXT NOT NULL, black TEXT NOT NULL,
  white_elo INTEGER NOT NULL DEFAULT 0, black_elo INTEGER NOT NULL DEFAULT 0,
  rated INTEGER NOT NULL, type TEXT NOT NULL, time_control TEXT NOT NULL,
  variant TEXT NOT NULL, user_white INTEGER NOT NULL, played_by TEXT NOT NULL,
  engine_name TEXT NOT NULL DEFAULT '', engine_settings TEXT NOT NULL DEFAULT '',
  start_fen TEXT NOT NULL DEFAULT '',
  result TEXT, reason TEXT, start_time INTEGER NOT NULL, end_time INTEGER, pgn TEXT);
CREATE TABLE moves (
  game_id INTEGER NOT NULL REFERENCES games(id) ON DELETE CASCADE,
  ply INTEGER NOT NULL, san TEXT NOT NULL,
  clock_ms INTEGER, spent_ms INTEGER, lag_ms INTEGER,
  mine INTEGER NOT NULL, by_engine INTEGER NOT NULL, book INTEGER NOT NULL,
  depth INTEGER, score TEXT, nodes INTEGER, think_ms INTEGER,
  PRIMARY KEY (game_id, ply)) WITHOUT ROWID;
CREATE TABLE opponents (
  handle TEXT PRIMARY KEY COLLATE NOCASE,
  games INTEGER NOT NULL DEFAULT 0, score REAL NOT NULL DEFAULT 0,
  last_game INTEGER, declined INTEGER NOT NULL DEFAULT 0,
  aborts INTEGER NOT NULL DEFAULT 0, disconnects INTEGER NOT NULL DEFAULT 0);
)",
      // 2: where the time went, kept per game so the statistics read one row
      // per game, and the opponent's handle for the per-opponent questions.
      R"(
ALTER TABLE moves ADD COLUMN handling_ms INTEGER;
ALTER TABLE games ADD COLUMN opponent TEXT NOT NULL DEFAULT '' COLLATE NOCASE;
ALTER TABLE games ADD COLUMN outcome INTEGER;
ALTER TABLE games ADD COLUMN spent_ms INTEGER NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN engine_ms INTEGER NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN handling_ms INTEGER NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN lag_ms INTEGER NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN lag_moves INTEGER NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN depth_sum INTEGER NOT NULL DEFAULT 0;
ALTER TABLE games ADD COLUMN engine_moves INTEGER NOT NULL DEFAULT 0;
UPDATE games SET opponent = CASE user_white WHEN 1 THEN black ELSE white END;
UPDATE games SET outcome = CASE
  WHEN result = '1/2-1/2' THEN 0
  WHEN result = '1-0' THEN CASE user_white WHEN 1 THEN 1 ELSE -1 END
  WHEN result = '0-1' THEN CASE user_white WHEN 1 THEN -1 ELSE 1 END END;
CREATE INDEX games_by_start ON games(start_time);
CREATE INDEX games_by_opponent ON games(opponent, start_time);
)",
  };
  // Every call returns the same vector.
  return steps;
}
