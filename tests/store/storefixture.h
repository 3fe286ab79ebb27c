#pragma once
// A fresh folder per test and a few games to put in the store.

#include "store/gamestore.h"

#include <string>
#include <vector>

class TStoreFolder {
public:
  TStoreFolder();
  ~TStoreFolder();
  TStoreFolder(const TStoreFolder &) = delete;
  TStoreFolder &operator=(const TStoreFolder &) = delete;
  std::string File(const std::string &name) const { return Root + "/" + name; }
  const std::string &Path() const { return Root; }

private:
  std::string Root;
};

std::string FileBytes(const std::string &path);
void WriteBytes(const std::string &path, const std::string &bytes);

constexpr int64_t Noon = 1'800'000'000; // a Unix time to start games at

// A blitz game of the account (White, "OstrelBot") against opponent.
TGameFacts BlitzGame(const std::string &opponent, int64_t startTime, bool rated = true);
// plies moves alternating between the account (even plies) and the opponent;
// the account's moves are the engine's.
std::vector<TMoveFacts> EngineMoves(int plies);
// Begins, fills and ends a game; its id.
int64_t StoreGame(TGameStore &store, const TGameFacts &facts, const std::string &result,
                  const std::string &reason, int plies = 4);
