#pragma once
// A game on the server as a board model.

#include "chess/boardmodel.h"
#include "ics/gametype.h"
#include "ics/movelist.h"
#include "ics/plyfacts.h"
#include "ics/style12.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TIcsSession;

// What the PGN writer is given for a server game.
struct TPgnFields {
  std::string White;
  std::string Black;
  std::string Event; // "FICS rated blitz game"
  std::string Site;  // the server's host
  std::string Result;
  // TimeControl ("300+0"), and WhiteElo and BlackElo when known.
  std::vector<std::pair<std::string, std::string>> Tags;
  // One per ply: "[%clk 0:04:51]" when the clock is known, then the move's note.
  std::vector<std::string> Notes;
  std::string Date{}; // "2026.12.17"; empty: today
};

// A game on the server (played, observed or examined), fed by board lines.
// Relation: 1 the user's move in the user's game, -1 the opponent's move, 0
// observing, 2 examining, -2 observing an examined game, others none of these.
class TIcsGame : public TBoardModel {
public:
  TIcsGame(TIcsSession &session, int gameNo);

  bool CanUserMove() override;
  bool CanPremove() override;
  void SubmitMove(TMove m, bool byEngine) override;
  std::string PlayerName(TSide side) override;
  std::string Title() override;
  bool HasClocks() override;
  int64_t ClockMs(TSide side) override;
  bool LowTime(TSide side) override;
  bool IsOver() override;
  std::string ResultText() override;
  std::string ResultCode() override;
  std::string MoveNote(int ply) override;

  // Follows the board line's move, or restarts the record from its position.
  void UpdateFromStyle12(const TStyle12 &record);
  // Takes the rules of a server game type. A type we cannot play is told in
  // the console, and the board keeps orthodox rules for it.
  void SetGameType(const std::string &type);
  // The server's pieces in hand ("NBP" each) replace the position's.
  void TakeHoldings(const std::string &white, const std::string &black);
  // Puts the listed moves that led to the record's start position in front
  // of the record; the number of plies added, or -1 when the list does not
  // lead there.
  int TakeHistory(const TMoveListAnswer &answer);
  // Sends the premove once the user is to move and it is legal, else drops
  // it with a note; called right after each board line.
  void AnswerPremove();
  bool IsPlaying() const;
  // Empty when the user does not play this game.
  std::optional<TSide> MyColor() const;
  virtual std::string TabCaption() const;
  virtual TPgnFields PgnFields() const;

  TIcsSession &Session;
  int32_t GameNo = 0;
  int32_t Serial = 0; // 1, 2, 3, ... over the run: tells namesakes apart
  int32_t Relation = 0;
  std::string White = "White";
  std::string Black = "Black";
  std::string WhiteRating;
  std::string BlackRating;
  bool Rated = false;
  std::string GameType;
  TGameRules Rules;        // what GameType stands for
  int32_t InitialTime = 0; // minutes
  int32_t Increment = 0;   // seconds
  int64_t WhiteTime = 0;   // ms when the last board line arrived
  int64_t BlackTime = 0;
  int64_t ClockStamp = 0;
  bool ClockRunning = false;
  bool Ended = false;
  std::string Result;
  std::string EndReason;
  TPlyList<std::string> MoveTimes;
  TPlyList<std::string> MoveNotes;
  TPlyList<TPlyFacts> PlyFacts;
  bool Activated = false;
  bool BoardSeen = false;

private:
  void FollowMove(TMove move, const TStyle12 &record);
  // The clocks after the first plies of a listed history, from the move times
  // and the time control (a list gives no clocks).
  void ListedClocks(const TPlyList<std::string> &times, int plies,
                    TPlyList<TPlyFacts> &facts) const;
};

// "0:02.153" → "2.15s"; empty when the text is no clock text.
std::string FormatMoveTime(std::string_view text);
// 291000 → "[%clk 0:04:51]": whole seconds, as players' tools read them.
std::string ClockComment(int64_t ms);
// 5 minutes and 3 seconds → "300+3"; "-" for a game without a clock.
std::string PgnTimeControl(int initialMinutes, int incrementSeconds);
