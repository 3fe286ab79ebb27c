/*
 * Reads games back through prepared statements. StoredGames lists the games that match a filter.
 * OpponentRecord counts recent games, aborts, disconnects, the current run and declined challenges
 * against one handle. Both return empty results while the store is not open.
 */
#include "store/storedgames.h"

#include "store/gamestore.h"

std::vector<TStoredGame> StoredGames(TGameStore &store, const TGameFilter &filter) {
  std::vector<TStoredGame> games;
  if (!store.IsOpen())
    return games;
  // Any Limit of 0 or more selects newest first with a LIMIT, so 0 returns no games. -1 returns
  // every match, oldest first.
  const bool newest = filter.Limit >= 0;
  // An empty opponent matches every game, since ?2 is bound once and tested twice. Games that
  // share a start_time are ordered by id.
  TSqlStatement read(
      store.Db().Handle(),
      std::string(R"(SELECT id, white, black, type, rated, time_control,
      coalesce(result, ''), coalesce(reason, ''), start_time, coalesce(pgn, '') FROM games
    WHERE start_time >= ?1 AND (?2 = '' OR opponent = ?2 COLLATE NOCASE))") +
          (newest ? " ORDER BY start_time DESC, id DESC LIMIT ?3" : " ORDER BY start_time, id"));
  read.Bind(1, filter.SinceUnix).Bind(2, filter.Opponent);
  if (newest)
    read.Bind(3, int64_t(filter.Limit));
  while (read.Step())
    games.push_back(TStoredGame{read.Int(0), read.Text(1), read.Text(2), read.Text(3),
                                read.Int(4) != 0, read.Text(5), read.Text(6), read.Text(7),
                                read.Int(8), read.Text(9)});
  return games;
}

TOpponentRecord OpponentRecord(TGameStore &store, std::string_view handle, int64_t nowUnixSeconds) {
  TOpponentRecord record;
  if (!store.IsOpen())
    return record;
  constexpr int64_t Day = 86400;
  // Summing boolean expressions counts the matching rows. coalesce turns the NULL sum over no rows
  // into 0.
  TSqlStatement counts(store.Db().Handle(), R"(SELECT
      coalesce(sum(start_time >= ?2), 0),
      coalesce(sum(start_time >= ?3 AND reason LIKE '%abort%'), 0),
      coalesce(sum(start_time >= ?3 AND reason LIKE '%disconnect%'), 0)
    FROM games WHERE opponent = ?1 COLLATE NOCASE)");
  // For example, with now 1000000 the day bound is 913600 and the week bound is 395200.
  counts.Bind(1, handle).Bind(2, nowUnixSeconds - Day).Bind(3, nowUnixSeconds - 7 * Day);
  if (counts.Step()) {
    record.GamesLastDay = int(counts.Int(0));
    record.AbortsLastWeek = int(counts.Int(1));
    record.DisconnectsLastWeek = int(counts.Int(2));
  }
  // The run ends at the newest game with someone else.
  TSqlStatement run(store.Db().Handle(), R"(SELECT count(*) FROM games
    WHERE id > coalesce((SELECT max(id) FROM games WHERE opponent <> ?1 COLLATE NOCASE), 0))");
  // Counts the games whose ids follow the newest game with anyone else. With no other opponent,
  // coalesce gives 0 and every game counts. When the newest game is with someone else, the count
  // is 0.
  if (run.Bind(1, handle).Step())
    record.ConsecutiveGames = int(run.Int(0));
  TSqlStatement declined(store.Db().Handle(),
                         "SELECT declined FROM opponents WHERE handle = ?1 COLLATE NOCASE");
  // With no opponents row, the count stays 0.
  if (declined.Bind(1, handle).Step())
    record.DeclinedChallenges = int(declined.Int(0));
  return record;
}
