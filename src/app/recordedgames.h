#pragma once
// The stored games the window shows in tabs of their own. They belong to no
// session, so the window keeps them: from the double-click that opens one to
// the close of its tab.

#include <memory>
#include <string>
#include <vector>

class TIcsGame;
class TIcsSession;
class TRecordedGame;
struct TStoredGame;

class TRecordedGames {
public:
  TRecordedGames();
  ~TRecordedGames();

  // The game read from its PGN, or none with the reason in error.
  TIcsGame *Open(TIcsSession &session, const TStoredGame &stored, const std::string &pgn,
                 std::string &error);
  // Whether the game is one of these; it is let go if so.
  bool Forget(const TIcsGame &game);

private:
  std::vector<std::unique_ptr<TRecordedGame>> Games;
  // Let go of, but kept until the next opens: views may still hold them
  // while their tab goes.
  std::vector<std::unique_ptr<TRecordedGame>> Retired;
};
