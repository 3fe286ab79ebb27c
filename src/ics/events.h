#pragma once
// One classified server line or prompt.

#include "ics/style12.h"

#include <cstdint>
#include <string>
#include <vector>

enum TIcsEventKind : uint8_t {
  ieLine,
  iePrompt,
  ieLogin,
  iePassword,
  ieGuestName,
  ieSessionStart,
  ieStyle12,
  ieGameStart,
  ieGameEnd,
  ieCreating,
  ieChallenge,
  ieOffer,
  ieChat,
  ieSeek,
  ieSeekRemove,
  ieSeekClear,
  ieHoldings,
  ieGameListed,
  iePlayersListed,
  ieListingEnd,
};

// ckTShout: a tournament shout that a bot relays as a qtell (":mamer(TD) t-shouts: ...").
enum TChatKind : uint8_t {
  ckTell,
  ckSay,
  ckChannel,
  ckShout,
  ckIt,
  ckCShout,
  ckKibitz,
  ckWhisper,
  ckTShout,
};

enum TOfferKind : uint8_t { okDraw, okAbort, okAdjourn, okTakeBack, okPause };

// One entry of a "who" listing: the rating as shown ("1500", "----" unrated,
// "++++" guest), the status mark before the handle (' ' open, '^' playing,
// '#' examining, '~' simul, '&' tournament, ':' closed, '.' idle) and the
// title groups after it ("(C)(TD)").
struct TListedPlayer {
  std::string Handle;
  std::string Rating;
  char Status = ' ';
  std::string Titles;
};

// What a listing's closing line counts.
enum TListingKind : uint8_t { lkGames, lkPlayers };

// One classified server line; fields not used by its kind stay empty. A
// holdings line keeps each side's pieces in hand in White and Black ("NBP").
//
// ieGameListed (one row of "games"): GameNo, White, Black, their ratings,
// Rated, GameType (the listing's letter: b, s, l, u, w, z, ...), Time,
// Increment, Message "Exam." or "Setup" for a game not played, Color the
// side to move ("W"/"B"), Number the move number.
// iePlayersListed (one line of "who"): Players. ieListingEnd: Number the
// count displayed, Listing which listing it closes.
struct TIcsEvent {
  TIcsEventKind Kind = ieLine;
  std::string Text;
  TStyle12 Style12;
  int GameNo = 0;
  std::string White;
  std::string Black;
  std::string WhiteRating;
  std::string BlackRating;
  bool Rated = false;
  std::string GameType;
  int Time = 0;
  int Increment = 0;
  std::string Message;
  std::string Result;
  std::string Player;
  std::string Titles;
  TChatKind ChatKind = ckTell;
  int Number = 0;
  TOfferKind OfferKind = okDraw;
  std::string Color;
  int SeekIndex = 0;
  std::vector<int> Removed;
  std::vector<TListedPlayer> Players;
  TListingKind Listing = lkGames;
};
