#pragma once
// The local store of the account's games: an SQLite file in WAL mode,
// written one transaction per game event, so that a killed program loses
// at most the move in flight. A store that cannot be used as it is (locked,
// read-only, damaged, or written by a newer program) is left untouched and
// the program goes on without it.

#include "store/records.h"
#include "store/sqlite.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TStoreState { Closed, Open, Locked, ReadOnly, Corrupt, Newer, Failed };

class TGameStore {
public:
  // Opens or creates the store, brings its tables to this program's version
  // and closes games a killed run left open (result "*", reason
  // "unfinished", ended at nowUnix). Anything but Open leaves the file as
  // it was, with the reason in Problem().
  TStoreState Open(const std::string &path, int64_t nowUnix);
  void Close();
  bool IsOpen() const { return State == TStoreState::Open; }
  TStoreState StateNow() const { return State; }
  // Why the store is not in use, or why its last write failed.
  const std::string &Problem() const { return LastProblem; }
  // Games that the last Open found unfinished and closed.
  int ClosedAtOpen() const { return Unfinished; }

  // Each is one transaction; false (with Problem set) when it failed.
  // A new game's id, 0 on failure.
  int64_t BeginGame(const TGameFacts &facts);
  // Adds or replaces these plies.
  bool AddMoves(int64_t gameId, const std::vector<TMoveFacts> &moves);
  // The game's moves become these (earlier moves arrived).
  bool ReplaceMoves(int64_t gameId, const std::vector<TMoveFacts> &moves);
  // Closes the game, totals its times and counts it for the opponent.
  bool EndGame(int64_t gameId, const TGameEnd &end);
  bool NoteDeclinedChallenge(const std::string &handle);
  // Where the account's time went in a stored game.
  TTimeUse TimeUseOf(int64_t gameId);

  TSqlDatabase &Db() { return Database; }

private:
  TStoreState Refuse(TStoreState state, const std::string &why);
  // An SQLite result code.
  int SwitchToWal();
  bool Migrate(int from);
  bool CloseUnfinished(int64_t nowUnix);
  bool InsertMoves(int64_t gameId, const std::vector<TMoveFacts> &moves);
  bool Failed(const std::string &what);

  TSqlDatabase Database;
  TStoreState State = TStoreState::Closed;
  std::string Path;
  std::string LastProblem;
  int Unfinished = 0;
};

// A sentence for the user about a store that is not in use.
std::string StoreStateText(TStoreState state, const std::string &path, const std::string &detail);
