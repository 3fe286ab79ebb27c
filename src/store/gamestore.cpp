/*
 * Keeps played games, their moves and per-opponent tallies in an SQLite file. Open checks the file
 * step by step and stops at the first problem, leaving a TStoreState and a text in LastProblem;
 * otherwise it migrates the schema and closes games left without an end time. Each writing method
 * needs an open store, runs in its own transaction and, on failure, leaves a text through Failed.
 * BeginGame returns the game id that AddMoves, ReplaceMoves and EndGame then take.
 */
#include "store/gamestore.h"

#include "store/schema.h"

#include <sqlite3.h>

namespace {

// 1 the account won, 0 a draw, -1 lost; nothing for an unfinished game.
// Where the account's time went in game ?1, from its stored moves.
const char TotalsSql[] = R"(
    spent_ms = t.spent, engine_ms = t.engine, handling_ms = t.handling, lag_ms = t.lag,
    lag_moves = t.lagged, depth_sum = t.depths, engine_moves = t.searched
    FROM (SELECT coalesce(sum(spent_ms), 0) AS spent, coalesce(sum(think_ms), 0) AS engine,
                 coalesce(sum(handling_ms), 0) AS handling, coalesce(sum(lag_ms), 0) AS lag,
                 count(lag_ms) AS lagged, coalesce(sum(depth), 0) AS depths,
                 count(depth) AS searched
          FROM moves WHERE game_id = ?1 AND mine = 1) AS t
    WHERE id = ?1)";

// ?2 is the PGN result and user_white the stored side: '0-1' with user_white 0 gives 1, and any
// other result matches no branch, so the value is NULL.
const char OutcomeSql[] = R"(CASE
  WHEN ?2 = '1/2-1/2' THEN 0
  WHEN ?2 = '1-0' THEN CASE user_white WHEN 1 THEN 1 ELSE -1 END
  WHEN ?2 = '0-1' THEN CASE user_white WHEN 1 THEN -1 ELSE 1 END END)";

TStoreState StateOfCode(int code) {
  // Masking drops the extended part of the code: SQLITE_BUSY_SNAPSHOT (517) becomes 517 & 0xff =
  // 5, SQLITE_BUSY.
  switch (code & 0xff) {
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return TStoreState::Locked;
  case SQLITE_READONLY:
  case SQLITE_PERM:
  case SQLITE_CANTOPEN:
    return TStoreState::ReadOnly;
  case SQLITE_NOTADB:
  case SQLITE_CORRUPT:
    return TStoreState::Corrupt;
  default:
    return TStoreState::Failed;
  }
}

void BindOrNull(TSqlStatement &statement, int index, int64_t value) {
  // A negative value means the fact is absent and is stored as NULL; zero is stored as 0.
  if (value < 0)
    statement.BindNull(index);
  else
    statement.Bind(index, value);
}

} // namespace

std::string StoreStateText(TStoreState state, const std::string &path, const std::string &detail) {
  std::string why;
  switch (state) {
  case TStoreState::Locked:
    why = "is locked by another program";
    break;
  case TStoreState::ReadOnly:
    why = "cannot be written";
    break;
  case TStoreState::Corrupt:
    why = "is damaged or no game store";
    break;
  case TStoreState::Newer:
    why = "was written by a newer version of the program";
    break;
  default:
    why = "cannot be used";
  }
  std::string text = "The game store " + path + " " + why;
  if (!detail.empty())
    text += " (" + detail + ")";
  return text + "; games are not stored this time, the PGN file still is";
}

TStoreState TGameStore::Refuse(TStoreState state, const std::string &why) {
  // Closes the database and records the state with its text; returning the state lets Open end
  // with one statement.
  Database.Close();
  State = state;
  LastProblem = StoreStateText(state, Path, why);
  return State;
}

TStoreState TGameStore::Open(const std::string &path, int64_t nowUnix) {
  Close();
  Path = path;
  Unfinished = 0;
  if (const int code = Database.Open(path); code != SQLITE_OK)
    return Refuse(StateOfCode(code), sqlite3_errstr(code));
  if (Database.ReadOnly())
    return Refuse(TStoreState::ReadOnly, "");
  // Waiting for a lock would stall the game; a store in use is reported instead.
  sqlite3_busy_timeout(Database.Handle(), 0);
  int version = 0;
  {
    TSqlStatement read(Database.Handle(), "PRAGMA user_version");
    if (!read.Ok() || !read.Step())
      return Refuse(StateOfCode(read.Code()), Database.LastError());
    version = int(read.Int(0));
  }
  // A user_version higher than this program knows means a newer schema, which is left untouched.
  if (version > SchemaVersion())
    return Refuse(TStoreState::Newer, "version " + std::to_string(version));
  // user_version 0 is either a fresh empty file, which then gets the schema, or a foreign
  // database.
  if (version == 0) {
    // Another program's database keeps its tables: nothing is added to it.
    TSqlStatement tables(Database.Handle(), "SELECT count(*) FROM sqlite_master");
    if (!tables.Step() || tables.Int(0) != 0)
      return Refuse(TStoreState::Corrupt, "it holds other tables");
  }
  {
    // A store that is damaged further in shows it here, before anything is written.
    TSqlStatement check(Database.Handle(), "PRAGMA quick_check");
    // If the check ran, a row or OK code means it reported damage; otherwise the error code
    // decides the state.
    if (!check.Ok() || !check.Step() || check.Text(0) != "ok")
      return Refuse(check.Code() == SQLITE_ROW || check.Code() == SQLITE_OK
                        ? TStoreState::Corrupt
                        : StateOfCode(check.Code()),
                    Database.LastError());
  }
  // Any reply other than wal is mapped to SQLITE_READONLY and so refused as ReadOnly.
  if (const int code = SwitchToWal(); code != SQLITE_OK)
    return Refuse(StateOfCode(code), "no write-ahead log: " + Database.LastError());
  // Starting a transaction shows at once whether the store can be locked; the probe lives only for
  // this if statement.
  if (TSqlTransaction probe(Database); !probe.Started())
    return Refuse(StateOfCode(probe.BeginCode), Database.LastError());
  Database.Exec("PRAGMA synchronous=NORMAL");
  Database.Exec("PRAGMA temp_store=MEMORY");
  Database.Exec("PRAGMA foreign_keys=ON");
  // A Locked state set by either step when its transaction cannot begin is kept; otherwise the
  // connection's last error code decides.
  if (!Migrate(version) || !CloseUnfinished(nowUnix))
    return Refuse(State == TStoreState::Locked ? State
                                               : StateOfCode(sqlite3_errcode(Database.Handle())),
                  Database.LastError());
  State = TStoreState::Open;
  LastProblem.clear();
  return State;
}

int TGameStore::SwitchToWal() {
  TSqlStatement journal(Database.Handle(), "PRAGMA journal_mode=WAL");
  if (!journal.Step())
    return journal.Code();
  return journal.Text(0) == "wal" ? SQLITE_OK : SQLITE_READONLY;
}

void TGameStore::Close() {
  Database.Close();
  State = TStoreState::Closed;
}

bool TGameStore::Migrate(int from) {
  if (from == SchemaVersion())
    return true;
  TSqlTransaction transaction(Database);
  if (!transaction.Started()) {
    State = StateOfCode(transaction.BeginCode);
    return false;
  }
  const auto &steps = SchemaSteps();
  // Steps run from index from to the end, so a store at version 2 runs steps[2] onward; a failing
  // step returns without committing.
  for (size_t step = size_t(from); step < steps.size(); ++step)
    if (Database.Exec(steps[step]) != SQLITE_OK)
      return false;
  // user_version is written in the same transaction, so a store is marked migrated only together
  // with all its steps.
  return Database.Exec("PRAGMA user_version=" + std::to_string(SchemaVersion())) == SQLITE_OK &&
         transaction.Commit();
}

bool TGameStore::CloseUnfinished(int64_t nowUnix) {
  {
    TSqlStatement count(Database.Handle(), "SELECT count(*) FROM games WHERE end_time IS NULL");
    if (!count.Step())
      return false;
    Unfinished = int(count.Int(0));
  }
  if (Unfinished == 0)
    return true;
  TSqlTransaction transaction(Database);
  if (!transaction.Started()) {
    State = StateOfCode(transaction.BeginCode);
    return false;
  }
  // The moves stored before the kill count in the statistics like any others.
  std::vector<int64_t> open;
  // Ids are collected first, then each game's totals are recomputed from its stored moves before
  // it is closed.
  TSqlStatement ids(Database.Handle(), "SELECT id FROM games WHERE end_time IS NULL");
  while (ids.Step())
    open.push_back(ids.Int(0));
  // TotalsSql follows SET directly and takes the game id as ?1. Only the account's own moves (mine
  // = 1) are summed, count() skips NULL lag and depth, and coalesce gives 0 for a game with no
  // moves.
  TSqlStatement totals(Database.Handle(), std::string("UPDATE games SET") + TotalsSql);
  for (const int64_t id : open) {
    totals.Reset();
    if (!totals.Bind(1, id).Run())
      return false;
  }
  TSqlStatement close(Database.Handle(),
                      "UPDATE games SET result = '*', reason = 'unfinished', end_time = ?1 "
                      "WHERE end_time IS NULL");
  return close.Bind(1, nowUnix).Run() && transaction.Commit();
}

bool TGameStore::Failed(const std::string &what) {
  // Always returns false, so callers can return it directly; BeginGame pairs it with 0 through the
  // comma operator.
  LastProblem = "The game store " + Path + " could not " + what + ": " + Database.LastError();
  return false;
}

int64_t TGameStore::BeginGame(const TGameFacts &facts) {
  // Returns 0 when nothing was stored; the other methods treat an id of 0 or less as no game.
  if (!IsOpen())
    return 0;
  TSqlTransaction transaction(Database);
  TSqlStatement insert(Database.Handle(), R"(INSERT INTO games
    (server, white, black, white_elo, black_elo, rated, type, time_control, variant, user_white,
     played_by, engine_name, engine_settings, start_fen, start_time, opponent)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16))");
  insert.Bind(1, facts.Server).Bind(2, facts.White).Bind(3, facts.Black);
  insert.Bind(4, int64_t(facts.WhiteElo)).Bind(5, int64_t(facts.BlackElo));
  insert.Bind(6, int64_t(facts.Rated)).Bind(7, facts.Type).Bind(8, facts.TimeControl);
  insert.Bind(9, facts.Variant).Bind(10, int64_t(facts.UserIsWhite));
  insert.Bind(11, facts.EnginePlays ? "engine" : "user");
  insert.Bind(12, facts.EngineName).Bind(13, facts.EngineSettings).Bind(14, facts.StartFen);
  // The opponent column takes the other side's name: Black when the account plays White.
  insert.Bind(15, facts.StartTime).Bind(16, facts.UserIsWhite ? facts.Black : facts.White);
  if (!transaction.Started() || !insert.Run())
    return Failed("start a game"), 0;
  const int64_t id = Database.LastInsertId();
  return transaction.Commit() ? id : (Failed("start a game"), 0);
}

bool TGameStore::InsertMoves(int64_t gameId, const std::vector<TMoveFacts> &moves) {
  // Runs inside the caller's transaction. A row that collides with an existing key is replaced
  // instead of refused.
  TSqlStatement insert(Database.Handle(), R"(INSERT OR REPLACE INTO moves
    (game_id, ply, san, clock_ms, spent_ms, lag_ms, mine, by_engine, book, depth, score, nodes,
     think_ms, handling_ms)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14))");
  for (const TMoveFacts &move : moves) {
    insert.Reset();
    insert.Bind(1, gameId).Bind(2, int64_t(move.Ply)).Bind(3, move.San);
    BindOrNull(insert, 4, move.ClockMs);
    BindOrNull(insert, 5, move.SpentMs);
    BindOrNull(insert, 6, move.LagMs);
    insert.Bind(7, int64_t(move.Mine)).Bind(8, int64_t(move.ByEngine));
    insert.Bind(9, int64_t(move.Book));
    // Depth is kept only for engine moves outside the book; every other move gets NULL.
    BindOrNull(insert, 10, move.ByEngine && !move.Book ? move.Depth : -1);
    if (move.Score.empty())
      insert.BindNull(11);
    else
      insert.Bind(11, move.Score);
    BindOrNull(insert, 12, move.Nodes);
    BindOrNull(insert, 13, move.ThinkMs);
    BindOrNull(insert, 14, move.HandlingMs);
    if (!insert.Run())
      return false;
  }
  return true;
}

bool TGameStore::AddMoves(int64_t gameId, const std::vector<TMoveFacts> &moves) {
  if (!IsOpen() || gameId <= 0)
    return false;
  TSqlTransaction transaction(Database);
  if (!transaction.Started() || !InsertMoves(gameId, moves) || !transaction.Commit())
    return Failed("store a move");
  return true;
}

bool TGameStore::ReplaceMoves(int64_t gameId, const std::vector<TMoveFacts> &moves) {
  if (!IsOpen() || gameId <= 0)
    return false;
  TSqlTransaction transaction(Database);
  // Deleting and reinserting in one transaction leaves the moves either as before or fully
  // replaced.
  TSqlStatement clear(Database.Handle(), "DELETE FROM moves WHERE game_id = ?1");
  if (!transaction.Started() || !clear.Bind(1, gameId).Run() || !InsertMoves(gameId, moves) ||
      !transaction.Commit())
    return Failed("store the earlier moves");
  return true;
}

bool TGameStore::EndGame(int64_t gameId, const TGameEnd &end) {
  if (!IsOpen() || gameId <= 0)
    return false;
  TSqlTransaction transaction(Database);
  // OutcomeSql and TotalsSql are joined into one UPDATE, so result, outcome and time totals are
  // written together; ?1 is the game id and ?2 the result.
  TSqlStatement close(Database.Handle(), std::string(R"(UPDATE games SET
    result = ?2, reason = ?3, end_time = ?4, pgn = ?5, outcome = )") +
                                             OutcomeSql + "," + TotalsSql);
  close.Bind(1, gameId).Bind(2, end.Result).Bind(3, end.Reason).Bind(4, end.EndTime);
  close.Bind(5, end.Pgn);
  // The opponent's row counts the game; score is the account's points.
  TSqlStatement count(Database.Handle(), R"(INSERT INTO opponents
      (handle, games, score, last_game, aborts, disconnects)
    SELECT opponent, 1, CASE outcome WHEN 1 THEN 1.0 WHEN 0 THEN 0.5 ELSE 0 END, ?2,
           reason LIKE '%abort%', reason LIKE '%disconnect%'
    FROM games WHERE id = ?1
    ON CONFLICT(handle) DO UPDATE SET games = games + 1, score = score + excluded.score,
      last_game = excluded.last_game, aborts = aborts + excluded.aborts,
      disconnects = disconnects + excluded.disconnects)");
  // Runs after close because it reads the outcome just written: a win adds 1, a draw 0.5, and
  // anything else, NULL included, adds 0. Here ?2 is the end time, each LIKE adds 1 when the
  // reason mentions it, and a new opponent starts at one game.
  count.Bind(1, gameId).Bind(2, end.EndTime);
  if (!transaction.Started() || !close.Run() || !count.Run() || !transaction.Commit())
    return Failed("close a game");
  return true;
}

bool TGameStore::NoteDeclinedChallenge(const std::string &handle) {
  if (!IsOpen())
    return false;
  TSqlTransaction transaction(Database);
  // A handle seen for the first time gets a row with one decline; otherwise the count grows by
  // one.
  TSqlStatement note(Database.Handle(), R"(INSERT INTO opponents (handle, declined) VALUES (?1, 1)
    ON CONFLICT(handle) DO UPDATE SET declined = declined + 1)");
  if (!transaction.Started() || !note.Bind(1, handle).Run() || !transaction.Commit())
    return Failed("count a declined challenge");
  return true;
}

TTimeUse TGameStore::TimeUseOf(int64_t gameId) {
  TTimeUse use;
  if (!IsOpen())
    return use;
  TSqlStatement read(Database.Handle(),
                     "SELECT spent_ms, engine_ms, handling_ms, lag_ms FROM games WHERE id = ?1");
  // A closed store or an unknown id leaves use as constructed.
  if (read.Bind(1, gameId).Step())
    use = {read.Int(0), read.Int(1), read.Int(2), read.Int(3)};
  return use;
}
