#pragma once
// What the server tells about others: the seeks (kept live from the seek
// lines), the games of the last "games" listing and the players of the last
// "who" listing. A listing's rows are gathered until its closing line, so a
// half-arrived listing never replaces a whole one.

#include "ics/events.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One seek as the seek lines give it. Rating as shown ("1500", "1500P",
// "0" for a guest); Color "W", "B" or "?".
struct TLobbySeek {
  int Index = 0;
  std::string Player;
  std::string Rating;
  bool Computer = false;
  bool Guest = false;
  bool Rated = false;
  int Minutes = 0;
  int Increment = 0;
  std::string Type;
  std::string Color;
};

// One row of "games"; GameType is the listing's letter.
struct TLobbyGame {
  int GameNo = 0;
  std::string White, Black, WhiteRating, BlackRating;
  std::string GameType;
  bool Rated = false;
  bool Examined = false;
  int Minutes = 0;
  int Increment = 0;
};

// Which lists an event changed.
enum TLobbyChange : uint8_t { lcNone = 0, lcSeeks = 1, lcGames = 2, lcPlayers = 4 };

class TLobby {
public:
  // Takes what concerns the lists; other events change nothing.
  TLobbyChange Take(const TIcsEvent &event);
  // A new connection: nothing heard yet.
  void Clear();

  const std::map<int, TLobbySeek> &Seeks() const { return SeekList; }
  const std::vector<TLobbyGame> &Games() const { return GameList; }
  const std::vector<TListedPlayer> &Players() const { return PlayerList; }
  // The server sent a list of this kind on this connection.
  bool SeeksHeard() const { return HeardSeeks; }
  bool GamesHeard() const { return HeardGames; }
  bool PlayersHeard() const { return HeardPlayers; }

  // More rows than any server lists are not gathered.
  static constexpr size_t MaxRows = 20000;

private:
  std::map<int, TLobbySeek> SeekList;
  std::vector<TLobbyGame> GameList, PendingGames;
  std::vector<TListedPlayer> PlayerList, PendingPlayers;
  bool HeardSeeks = false, HeardGames = false, HeardPlayers = false;
};

// A listing's title groups show a computer account ("(C)").
bool TitlesShowComputer(const std::string &titles);
