#pragma once
// Reading the server's lines: every line or prompt becomes one TIcsEvent;
// style-12 board lines become TStyle12 records. Pure functions without state;
// bad input gives an ieLine event or a default value, never an exception.

#include <cstdint>
#include <string>
#include <string_view>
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
};

enum TChatKind : uint8_t { ckTell, ckSay, ckChannel, ckShout, ckIt, ckCShout, ckKibitz, ckWhisper };

enum TOfferKind : uint8_t { okDraw, okAbort, okAdjourn, okTakeBack, okPause };

// One board line. Ranks run from rank 8 down to rank 1, files a to h, "-" for
// an empty square, upper case White. Castling bits: 1 White king side, 2 White
// queen side, 4 Black king side, 8 Black queen side. Times in milliseconds.
struct TStyle12 {
  std::string Ranks[8];
  int ToMove = 0; // 0 White, 1 Black
  int DoublePawn = -1;
  int Castling = 0;
  int Irreversible = 0;
  int GameNo = 0;
  std::string White;
  std::string Black;
  int Relation = 0;
  int InitialTime = 0;
  int Increment = 0;
  int64_t WhiteTime = 0;
  int64_t BlackTime = 0;
  int MoveNo = 1;
  std::string VerboseMove;
  std::string TimeTaken;
  std::string PrettyMove;
  bool Flip = false;
  bool ClockTicking = false;
  int Lag = 0;
};

// One classified server line; fields not used by its kind stay empty.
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

void ClassifyLine(std::string_view line, TIcsEvent &event);
// Removes leading command prompts ("fics% "); true when something was
// removed or the text was a bare prompt (then it becomes empty).
bool StripPrompts(std::string &text);
bool ParseStyle12(std::string_view line, TStyle12 &record);
std::string Style12ToFen(const TStyle12 &record);
// "1:02.5", "0:02.153", "1:00:05" → milliseconds; -1 when not a clock text.
int64_t ParseClock(std::string_view text);
// A handle with its title groups and an optional "[number]" from pos on; pos
// moves past them on success. number is -1 without a bracket.
bool ParseHandle(std::string_view text, size_t &pos, std::string &name, int &number);

namespace uficsproto {
// Words separated by blanks only (tabs belong to the word).
std::vector<std::string> SplitWords(std::string_view text);
} // namespace uficsproto
