// The lobby's own "games" and "who": their rows fill the lobby, and the
// console gets one line instead of hundreds.
#include "base/text.h"
#include "ics/session.h"

void TIcsSession::AskListing(const std::string &command, TListingKind kind) {
  if (State != ssOnline || !Net.Connected()) {
    Notice("-- not connected");
    return;
  }
  TOutgoing line;
  line.Text = command;
  line.Listing = true;
  line.ListingKind = kind;
  Outgoing.push_back(std::move(line));
  SendQueued();
}

// Lines are paced, so what comes between the written command and its
// closing line is its answer; a line of another kind (a tell on its way) is
// shown as always.
bool TIcsSession::TakeListedLine(const TIcsEvent &event) {
  if (!QuietListing.Active)
    return false;
  switch (event.Kind) {
  case ieLine:
    if (TrimBlanks(event.Text).empty())
      return true;
    QuietListing.Answered = true;
    return false;
  case ieGameListed:
  case iePlayersListed: {
    const TListingKind kind = event.Kind == ieGameListed ? lkGames : lkPlayers;
    if (kind != QuietListing.Kind)
      return false;
    QuietListing.Answered = true;
    QuietListing.Rows += kind == lkGames ? 1 : int32_t(event.Players.size());
    return true;
  }
  case ieListingEnd: {
    if (event.Listing != QuietListing.Kind)
      return false;
    const int32_t rows = QuietListing.Rows;
    QuietListing = {};
    // "There are no games in progress." says it best itself.
    if (rows == 0)
      return false;
    const bool games = event.Listing == lkGames;
    Notice("-- " + std::to_string(rows) + " " +
           (games ? (rows == 1 ? "game" : "games") : (rows == 1 ? "player" : "players")) +
           " listed in the Lobby");
    return true;
  }
  default:
    return false;
  }
}
