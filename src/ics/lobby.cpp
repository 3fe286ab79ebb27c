/*
 * Keeps the lobby's seeks, games and players from parsed server events. Take keeps seeks live in a
 * map keyed by seek index, while game and player rows go to pending lists that replace the shown
 * lists only at the listing's closing line. The returned TLobbyChange tells which list changed,
 * and Clear resets every list and flag for a new connection.
 */
#include "ics/lobby.h"

#include <algorithm>
#include <cstdlib>

bool TitlesShowComputer(const std::string &titles) {
  return titles.find("(C)") != std::string::npos;
}

namespace {

// The seek line's "ti" field: hexadecimal bits, 1 unregistered, 2 computer.
long SeekTitleBits(const std::string &hex) {
  char *end = nullptr;
  const long bits = std::strtol(hex.c_str(), &end, 16);
  // The bits are used only when the whole text parsed as one to four hex digits; otherwise none
  // are set, so "3" gives a computer guest and "3x" gives neither.
  return hex.empty() || hex.size() > 4 || *end != '\0' ? 0 : bits;
}

TLobbySeek SeekFrom(const TIcsEvent &event) {
  TLobbySeek seek;
  seek.Index = event.SeekIndex;
  seek.Player = event.Player;
  seek.Rating = event.WhiteRating;
  const long titles = SeekTitleBits(event.Titles);
  seek.Computer = (titles & 2) != 0;
  seek.Guest = (titles & 1) != 0;
  seek.Rated = event.Rated;
  seek.Minutes = std::max(0, event.Time);
  seek.Increment = std::max(0, event.Increment);
  seek.Type = event.GameType;
  seek.Color = event.Color;
  return seek;
}

TLobbyGame GameFrom(const TIcsEvent &event) {
  TLobbyGame game;
  game.GameNo = event.GameNo;
  game.White = event.White;
  game.Black = event.Black;
  game.WhiteRating = event.WhiteRating;
  game.BlackRating = event.BlackRating;
  game.GameType = event.GameType;
  game.Rated = event.Rated;
  // A row with a mark, "Exam." or "Setup", is not a played game.
  game.Examined = !event.Message.empty();
  game.Minutes = event.Time;
  game.Increment = event.Increment;
  return game;
}

} // namespace

TLobbyChange TLobby::Take(const TIcsEvent &event) {
  switch (event.Kind) {
  case ieSeek:
    if (event.SeekIndex < 0 || event.Player.empty())
      return lcNone;
    HeardSeeks = true;
    // Once MaxRows seeks are held, only updates to an index already held are taken.
    if (SeekList.size() >= MaxRows && !SeekList.count(event.SeekIndex))
      return lcNone;
    SeekList[event.SeekIndex] = SeekFrom(event);
    return lcSeeks;
  case ieSeekRemove:
    HeardSeeks = true;
    for (int index : event.Removed)
      SeekList.erase(index);
    return lcSeeks;
  case ieSeekClear:
    HeardSeeks = true;
    SeekList.clear();
    return lcSeeks;
  case ieGameListed:
    if (PendingGames.size() < MaxRows)
      PendingGames.push_back(GameFrom(event));
    return lcNone;
  case iePlayersListed:
    for (const TListedPlayer &player : event.Players)
      if (PendingPlayers.size() < MaxRows)
        PendingPlayers.push_back(player);
    return lcNone;
  case ieListingEnd:
    if (event.Listing == lkGames) {
      HeardGames = true;
      GameList.swap(PendingGames);
      PendingGames.clear();
      return lcGames;
    }
    HeardPlayers = true;
    PlayerList.swap(PendingPlayers);
    PendingPlayers.clear();
    return lcPlayers;
  default:
    return lcNone;
  }
}

void TLobby::Clear() {
  *this = TLobby();
}
