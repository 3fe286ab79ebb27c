/*
 * Shows a stored game read from PGN as a game that has already ended and cannot be moved in. Load
 * takes the first game and prefers the PGN's player tags over the stored record. It splits each
 * move comment into a clock value and the note the move list shows. ClockMs walks back through
 * those clock values from the shown ply. PgnFields gives back the read tags and comments for
 * saving.
 */
#include "program/recordedgame.h"

#include "base/text.h"
#include "chess/pgnread.h"
#include "store/storedgames.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

const char MiddleDot[] = " \xC2\xB7 ";

// "300+5": the base in seconds, and in whole minutes as the board line gives it.
void ReadTimeControl(const std::string &text, int64_t &baseMs, int32_t &minutes,
                     int32_t &increment) {
  const size_t plus = text.find('+');
  // With no '+' all three are zero, as for "-". "300+5" gives 300000 ms, 5 minutes and 5; "90+0"
  // gives 1 minute, since minutes are truncated.
  const int seconds = plus == std::string::npos ? 0 : ToInt(text.substr(0, plus), 0);
  baseMs = int64_t(seconds) * 1000;
  minutes = seconds / 60;
  increment = plus == std::string::npos ? 0 : ToInt(text.substr(plus + 1), 0);
}

// The comment with its clock command taken out: what the move list shows.
std::string NoteWithoutClock(const std::string &comment) {
  const size_t command = comment.find("[%clk");
  // A clock command without its closing bracket leaves the comment whole.
  const size_t end = command == std::string::npos ? command : comment.find(']', command);
  if (end == std::string::npos)
    return comment;
  // "[%clk 0:04:59] good move" becomes "good move".
  return std::string(Trim(comment.substr(0, command) + comment.substr(end + 1)));
}

} // namespace

TRecordedGame::TRecordedGame(TIcsSession &session) : TIcsGame(session, 0) {}

bool TRecordedGame::Load(const TStoredGame &stored, const std::string &pgn, std::string &error) {
  std::vector<TPgnGame> games;
  if (!ReadPgn(pgn, games, error))
    return false;
  if (games.empty()) {
    error = "the stored text holds no game";
    return false;
  }
  TPgnGame &read = games.front();
  Game = read.Game;
  // A non-empty PGN tag wins over the name in the stored record.
  White = read.Tag("White").empty() ? stored.White : read.Tag("White");
  Black = read.Tag("Black").empty() ? stored.Black : read.Tag("Black");
  WhiteRating = read.Tag("WhiteElo");
  BlackRating = read.Tag("BlackElo");
  Rated = stored.Rated;
  GameType = stored.Type;
  TimeControlText = read.Tag("TimeControl");
  ReadTimeControl(TimeControlText, BaseMs, InitialTime, Increment);
  Date = read.Tag("Date");
  Result = read.Result;
  EndReason = stored.Reason;
  Ended = true;
  // A comment without a clock stores -1, which ClockMs skips.
  for (size_t ply = 0; ply < read.Comments.size(); ++ply) {
    PlyFacts[ply].ClockMs = ClockOfComment(read.Comments[ply]).value_or(-1);
    MoveNotes[ply] = NoteWithoutClock(read.Comments[ply]);
  }
  Tags = std::move(read.Tags);
  Comments = std::move(read.Comments);
  return true;
}

bool TRecordedGame::CanUserMove() {
  SetMessage("A stored game: no moves can be made in it", true);
  return false;
}

std::string TRecordedGame::Title() {
  std::string title = "stored game";
  if (!GameType.empty())
    title += MiddleDot + std::string(Rated ? "rated " : "unrated ") + GameType;
  if (!TimeControlText.empty() && TimeControlText != "-")
    title += " " + TimeControlText;
  if (!Date.empty())
    title += MiddleDot + Date;
  return title;
}

std::string TRecordedGame::TabCaption() const {
  return "stored " + White + "-" + Black + " " + Result;
}

int64_t TRecordedGame::ClockMs(TSide side) {
  // The clock a side's last move before the shown position left it with.
  for (int ply = ShownPlies() - 1; ply >= 0; --ply)
    if (SideOfPly(Game, ply) == side && PlyFacts[size_t(ply)].ClockMs >= 0)
      return PlyFacts[size_t(ply)].ClockMs;
  return BaseMs;
}

bool TRecordedGame::LowTime(TSide) {
  // A stored game is never shown as short of time.
  return false;
}

TPgnFields TRecordedGame::PgnFields() const {
  // The writer gives these itself.
  static const std::string_view own[] = {"Date",   "Round", "White", "Black",
                                         "Result", "SetUp", "FEN"};
  TPgnFields fields{White, Black, {}, {}, Result, {}, Comments, Date};
  for (const auto &tag : Tags) {
    // Event and Site fill their own fields. The tags the writer produces are dropped, and all
    // others keep their read order.
    if (tag.first == "Event" || tag.first == "Site")
      (tag.first == "Event" ? fields.Event : fields.Site) = tag.second;
    else if (std::find(std::begin(own), std::end(own), tag.first) == std::end(own))
      fields.Tags.push_back(tag);
  }
  return fields;
}
