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

// One classified server line; fields not used by its kind stay empty. A
// holdings line keeps each side's pieces in hand in White and Black ("NBP").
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
};
