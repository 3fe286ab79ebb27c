/*
 * Exercises TGameStore against real SQLite files in a temporary folder: opening and the schema
 * version, recording moves and a game's end, replacing moves, migrating a first-version store, the
 * per-opponent record and the StoredGames filter. Number and Text run a raw query on the store's
 * handle and read column 0 of the first row, so the tests can check columns that the store's API
 * does not return. Times are given as offsets from Noon.
 */
#include "store/schema.h"
#include "store/storedgames.h"
#include "storefixture.h"

#include <gtest/gtest.h>

namespace {

int64_t Number(TGameStore &store, const std::string &sql) {
  TSqlStatement read(store.Db().Handle(), sql);
  EXPECT_TRUE(read.Step()) << sql;
  return read.Int(0);
}

std::string Text(TGameStore &store, const std::string &sql) {
  TSqlStatement read(store.Db().Handle(), sql);
  EXPECT_TRUE(read.Step()) << sql;
  return read.Text(0);
}

TEST(GameStore, KeepsGamesAndMovesWithWhatWasNotMeasuredLeftEmpty) {
  TStoreFolder folder;
  TGameStore store;
  ASSERT_EQ(store.Open(folder.File("games.sqlite"), Noon), TStoreState::Open) << store.Problem();
  EXPECT_EQ(Text(store, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(Number(store, "PRAGMA user_version"), SchemaVersion());

  // A handle full of quotes and SQL text checks that values are bound as parameters rather than
  // pasted into the statement.
  TGameFacts facts = BlitzGame("Bob\"; DROP TABLE games; --", Noon);
  const int64_t id = store.BeginGame(facts);
  ASSERT_GT(id, 0) << store.Problem();
  ASSERT_TRUE(store.AddMoves(id, EngineMoves(3)));
  auto running = StoredGames(store, {});
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].Result, "") << "a running game has no result yet";

  ASSERT_TRUE(store.EndGame(id, {"1-0", "Bob resigns", Noon + 120, "[Event \"FICS\"]"}));
  const auto games = StoredGames(store, {});
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].Black, facts.Black) << "server text is kept as data";
  EXPECT_EQ(games[0].TimeControl, "300+0");
  EXPECT_TRUE(games[0].Rated);
  EXPECT_EQ(games[0].Result, "1-0");
  EXPECT_EQ(games[0].Reason, "Bob resigns");
  EXPECT_EQ(games[0].Pgn, "[Event \"FICS\"]");
  // Outcome is counted from the account's side: 1 here, 1 for the migrated 0-1 game in which the
  // account played Black, and 0 for the draw in the next test.
  EXPECT_EQ(Number(store, "SELECT outcome FROM games"), 1);
  EXPECT_EQ(Text(store, "SELECT played_by || ' ' || engine_name FROM games"),
            "engine Stockfish 15.1");

  EXPECT_EQ(Number(store, "SELECT count(*) FROM moves"), 3);
  EXPECT_EQ(Text(store, "SELECT san FROM moves WHERE ply = 2"), "Nf3");
  EXPECT_EQ(Number(store, "SELECT depth FROM moves WHERE ply = 2"), 12);
  EXPECT_EQ(Number(store, "SELECT clock_ms FROM moves WHERE ply = 2"), 298000);
  EXPECT_EQ(Number(store, "SELECT count(*) FROM moves WHERE ply = 1 AND depth IS NULL "
                          "AND think_ms IS NULL AND lag_ms IS NULL"),
            1)
      << "the opponent's move has no engine figures";

  // The parts add up to the time spent: 1400 ms engine + 4 ms handling + 596 ms lag = 2000 ms.
  const TTimeUse use = store.TimeUseOf(id);
  EXPECT_EQ(use.SpentMs, 2000);
  EXPECT_EQ(use.EngineMs, 1400);
  EXPECT_EQ(use.HandlingMs, 4);
  EXPECT_EQ(use.LagMs, 596);
  // After this 1-0 result, the opponents table lists the handle with one finished game and a score
  // of 1.0.
  EXPECT_EQ(Text(store, "SELECT handle || ' ' || games || ' ' || score FROM opponents"),
            facts.Black + " 1 1.0");
}

TEST(GameStore, EarlierMovesReplaceTheRecordAndReopeningKeepsEverything) {
  TStoreFolder folder;
  const std::string path = folder.File("games.sqlite");
  {
    TGameStore store;
    ASSERT_EQ(store.Open(path, Noon), TStoreState::Open);
    const int64_t id = store.BeginGame(BlitzGame("Bob", Noon));
    std::vector<TMoveFacts> late = EngineMoves(2);
    // The first move differs from the later set, so the check at ply 0 shows that the replacement
    // took effect.
    late[0].San = "Qh5";
    ASSERT_TRUE(store.AddMoves(id, late));
    ASSERT_TRUE(store.ReplaceMoves(id, EngineMoves(6)));
    ASSERT_TRUE(store.EndGame(id, {"1/2-1/2", "Game drawn by agreement", Noon + 60, "pgn"}));
  }
  TGameStore store;
  ASSERT_EQ(store.Open(path, Noon + 100), TStoreState::Open);
  EXPECT_EQ(store.ClosedAtOpen(), 0);
  EXPECT_EQ(Number(store, "SELECT count(*) FROM moves"), 6);
  EXPECT_EQ(Text(store, "SELECT san FROM moves WHERE ply = 0"), "e4");
  EXPECT_EQ(Number(store, "SELECT outcome FROM games"), 0);
}

// A store of the first version, as an earlier program left it: a finished
// game with the account as Black and one that its run never closed.
TEST(GameStore, TakesAFirstVersionStoreToTheCurrentOneAndClosesItsOpenGame) {
  TStoreFolder folder;
  const std::string path = folder.File("games.sqlite");
  {
    TSqlDatabase old;
    ASSERT_EQ(old.Open(path), 0);
    // SchemaSteps()[0] is the first-version schema; running only that step and setting
    // user_version to 1 rebuilds such a store.
    ASSERT_EQ(old.Exec(SchemaSteps()[0]), 0) << old.LastError();
    ASSERT_EQ(old.Exec(R"(
      INSERT INTO games (server, white, black, rated, type, time_control, variant, user_white,
                         played_by, result, reason, start_time, end_time, pgn)
        VALUES ('FICS', 'Anna', 'OstrelBot', 1, 'blitz', '180+2', 'chess', 0, 'engine',
                '0-1', 'Anna resigns', 1000, 1300, 'pgn');
      INSERT INTO games (server, white, black, rated, type, time_control, variant, user_white,
                         played_by, start_time)
        VALUES ('FICS', 'OstrelBot', 'Carl', 0, 'lightning', '60+0', 'chess', 1, 'user', 2000);
      INSERT INTO moves (game_id, ply, san, mine, by_engine, book) VALUES (2, 0, 'd4', 1, 0, 0);
      PRAGMA user_version = 1;)"),
              0)
        << old.LastError();
  }
  TGameStore store;
  // Opened at time 5000, so the game left open gets end_time 5000, result "*" and reason
  // "unfinished", as checked below.
  ASSERT_EQ(store.Open(path, 5000), TStoreState::Open) << store.Problem();
  EXPECT_EQ(Number(store, "PRAGMA user_version"), SchemaVersion());
  EXPECT_EQ(store.ClosedAtOpen(), 1);
  // The opponent column is filled from the side the account did not play: game 1 has user_white 0,
  // so the opponent is White (Anna); game 2 has user_white 1, so it is Black (Carl).
  EXPECT_EQ(Text(store, "SELECT opponent || ' ' || outcome FROM games WHERE id = 1"), "Anna 1");
  EXPECT_EQ(Text(store, "SELECT opponent || ' ' || result || ' ' || reason || ' ' || end_time "
                        "FROM games WHERE id = 2"),
            "Carl * unfinished 5000");
  EXPECT_EQ(Number(store, "SELECT count(*) FROM moves WHERE handling_ms IS NULL"), 1);
  // The migrated store takes new games as any other.
  EXPECT_GT(StoreGame(store, BlitzGame("Dora", 6000), "1-0", "Dora resigns"), 0);
}

TEST(OpponentRecord, CountsTheDayTheWeekAndTheRunAtTheEnd) {
  TStoreFolder folder;
  TGameStore store;
  ASSERT_EQ(store.Open(folder.File("games.sqlite"), Noon), TStoreState::Open);
  const int64_t day = 86400;
  // Worked through for Bob: the games at Noon - 3600 and Noon - 60 are the two within a day, and
  // with Anna's game before them they form a run of two. Of the aborts eight days and two days
  // ago, only the second falls in the last week, as does the disconnect three days ago.
  StoreGame(store, BlitzGame("Bob", Noon - 8 * day), "0-1", "Game aborted by mutual agreement");
  StoreGame(store, BlitzGame("Bob", Noon - 3 * day), "0-1", "Bob forfeits by disconnection");
  StoreGame(store, BlitzGame("Bob", Noon - 2 * day), "*", "Game aborted on move 1");
  StoreGame(store, BlitzGame("Anna", Noon - 2 * day + 10), "1-0", "Anna resigns");
  StoreGame(store, BlitzGame("bob", Noon - 3600), "1-0", "Bob resigns");
  StoreGame(store, BlitzGame("Bob", Noon - 60), "1/2-1/2", "Game drawn by repetition");
  store.NoteDeclinedChallenge("Bob");
  // Handles match without regard to case: "bob" and "BOB" count toward Bob, and a lookup by "bOB"
  // gives the same record.
  store.NoteDeclinedChallenge("BOB");

  const struct {
    const char *Handle;
    int Day, Run, Aborts, Disconnects, Declined;
  } cases[] = {
      {"Bob", 2, 2, 1, 1, 2},
      {"bOB", 2, 2, 1, 1, 2},
      {"Anna", 0, 0, 0, 0, 0},
      {"Nobody", 0, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Handle);
    const TOpponentRecord record = OpponentRecord(store, c.Handle, Noon);
    EXPECT_EQ(record.GamesLastDay, c.Day);
    EXPECT_EQ(record.ConsecutiveGames, c.Run);
    EXPECT_EQ(record.AbortsLastWeek, c.Aborts);
    EXPECT_EQ(record.DisconnectsLastWeek, c.Disconnects);
    EXPECT_EQ(record.DeclinedChallenges, c.Declined);
  }
}

TEST(StoredGames, FilterByStartAndOpponentAndTakeTheNewest) {
  TStoreFolder folder;
  TGameStore store;
  ASSERT_EQ(store.Open(folder.File("games.sqlite"), Noon), TStoreState::Open);
  for (int i = 0; i < 5; ++i)
    StoreGame(store, BlitzGame(i % 2 ? "Anna" : "Bob", Noon + i * 100), "1-0", "resigns");
  const auto names = [](const std::vector<TStoredGame> &games) {
    std::string text;
    for (const auto &game : games)
      text += game.Black + std::to_string(game.StartTime - Noon) + " ";
    return text;
  };
  EXPECT_EQ(names(StoredGames(store, {})), "Bob0 Anna100 Bob200 Anna300 Bob400 ");
  // The filter fields are the earliest start, the opponent and a limit (-1 for none): Noon + 150
  // keeps only the games started at offsets 200, 300 and 400.
  EXPECT_EQ(names(StoredGames(store, {Noon + 150, "", -1})), "Bob200 Anna300 Bob400 ");
  EXPECT_EQ(names(StoredGames(store, {0, "anna", -1})), "Anna100 Anna300 ");
  // A limit of 2 takes the two newest games and lists them newest first, while the unlimited lists
  // above run oldest first.
  EXPECT_EQ(names(StoredGames(store, {0, "", 2})), "Bob400 Anna300 ");
}

} // namespace
