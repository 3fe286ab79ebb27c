#pragma once
// Keeps the account's games in the game store as they are played: a row
// when a game starts, its moves as they arrive, the result, the PGN and
// where the time went when it ends. Each of these is one transaction of
// the store. Changes are only noted as they come and written by Flush,
// which the owner calls while no search of the engine runs, so that a move
// never waits for the disk.

#include "store/gamestore.h"
#include "store/storedgames.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>

class TIcsGame;
class TIcsSession;

// Who plays the account's games, as the store keeps it.
struct TPlayerFacts {
  bool EnginePlays = false;
  std::string EngineName;
  std::string EngineSettings;
};

class TGameRecorder {
public:
  // onProblem is told once per run that the store is not used, or that a
  // write failed.
  explicit TGameRecorder(std::function<void(const std::string &text)> onProblem = {})
      : OnProblem(std::move(onProblem)) {}

  // Opens the store (making its folder); false when it is not used, with
  // the reason given to the problem notification.
  bool Open(const std::string &path);
  void Close();
  TGameStore &Store() { return Games; }
  // The opponent's past games with the account, counted up to now.
  TOpponentRecord Opponent(const std::string &handle) {
    return OpponentRecord(Games, handle, Now());
  }

  // After every change of a game: the account's games are marked for Flush.
  void Update(TIcsGame &game);
  // Earlier moves came in front of the record: it is written anew.
  void HistoryAdded(TIcsGame &game);
  // Starts the records of the account's new games and adds the plies that
  // came, for the games marked since the last call.
  void Flush(TIcsSession &session, const TPlayerFacts &player);
  bool FlushDue() const { return !Marked.empty(); }
  // Writes what is left and closes the record with its PGN. For a game the
  // account lost on time, the line that says where its time went;
  // otherwise empty.
  std::string Ended(TIcsGame &game, const TPlayerFacts &player, const std::string &pgn);

private:
  std::function<void(const std::string &text)> OnProblem;
  struct TRecord {
    int64_t Id = 0;
    int32_t Plies = 0; // stored so far
    bool Rewrite = false;
  };
  TRecord *Begin(TIcsGame &game, const TPlayerFacts &player);
  void Write(TIcsGame &game, const TPlayerFacts &player);
  void Store(TIcsGame &game, TRecord &record, bool replace);
  void Report();
  int64_t Now() const;

  TGameStore Games;
  std::unordered_map<int32_t, TRecord> Records; // by the game's serial
  std::set<int32_t> Marked;                     // serials of games changed since Flush
  bool Reported = false;
};
