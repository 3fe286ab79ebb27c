/*
 * Keeps each server game in step with style-12 board lines. The session finds or creates a
 * TIcsGame by number. Each record refreshes names, clocks and relation. UpdateFromStyle12 then
 * decides: same position, the position after the named move (added to the history with its time
 * and clock), or something else, which restarts the history from the record's FEN. For games first
 * seen midway, the session asks for the move list, and TakeHistory splices the listed moves in
 * front of the moves already followed. Start, end and removal notices mark games ended and call
 * the session's callbacks.
 */
#include "base/clock.h"
#include "base/text.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "chess/premove.h"
#include "ics/session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Separator between the parts of titles, with a blank on each side.
const char MiddleDot[] = " \xC2\xB7 ";

// Placement, side to move and castling rights: what makes two board lines
// the same position. En passant and the counters are left out on purpose.
bool SamePlace(const TPosition &a, const TPosition &b) {
  return a.SideToMove == b.SideToMove && a.Castling == b.Castling &&
         std::memcmp(a.Board, b.Board, sizeof a.Board) == 0;
}

// Compares without building a FEN. Ranks[0] is the eighth rank. White pieces are upper-case
// letters, Black's are lower-case, and an empty square is '-'. A row that is not 8 characters long
// never matches.
bool SameAsRecord(const TPosition &pos, const TStyle12 &record) {
  if (pos.SideToMove != record.ToMove || pos.Castling != record.Castling)
    return false;
  for (int rank = 0; rank < 8; ++rank) {
    const std::string &row = record.Ranks[7 - rank];
    if (row.size() != 8)
      return false;
    for (int file = 0; file < 8; ++file) {
      const int piece = pos.Board[MakeSquare(file, rank)];
      const int kind = piece < 0 ? -piece : piece;
      // A piece kind above ptKing is written as '?'.
      char letter = piece == 0 ? '-' : kind <= ptKing ? PieceLetters[size_t(kind)] : '?';
      if (piece < 0)
        letter = char(letter - 'A' + 'a');
      if (row[size_t(file)] != letter)
        return false;
    }
  }
  return true;
}

int PlyNumber(const TPosition &pos) {
  // Counts plies from move 1. For example, if Black's index is 1, move 3 with Black to move is ply
  // 5.
  return (pos.FullmoveNumber - 1) * 2 + Index(pos.SideToMove);
}

bool Legal(const TPosition &pos, TMove move) {
  TMoveList legal;
  GenerateMoves(pos, legal);
  return std::find(legal.Moves, legal.Moves + legal.Count, move) != legal.Moves + legal.Count;
}

// A game that was not seen from its first move: observed, resumed or joined
// late, or examined from a stored game.
bool UnderWay(const TStyle12 &record) {
  static const char *const start[8] = {"rnbqkbnr", "pppppppp", "--------", "--------",
                                       "--------", "--------", "PPPPPPPP", "RNBQKBNR"};
  // Any move number past 1, Black to move, or any rank differing from the initial array counts as
  // under way.
  if (record.MoveNo > 1 || record.ToMove != TSide::White)
    return true;
  for (int rank = 0; rank < 8; ++rank)
    if (record.Ranks[rank] != start[rank])
      return true;
  return false;
}

// The leading blank lets the result follow the game type directly.
std::string TimeControl(int initial, int increment) {
  char text[32];
  std::snprintf(text, sizeof text, " %d %d", initial, increment);
  return text;
}

} // namespace

std::string FormatMoveTime(std::string_view text) {
  // Shows hundredths: 12345 ms gives "12.34s", and 50 ms gives "0.05s" because %.2d pads to two
  // digits. An unreadable time gives an empty string.
  const int64_t ms = ParseClock(text);
  if (ms < 0)
    return {};
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%lld.%.2ds", static_cast<long long>(ms / 1000),
                int(ms % 1000 / 10));
  return buffer;
}

TIcsGame::TIcsGame(TIcsSession &session, int gameNo)
    : Session(session), GameNo(gameNo), Serial(session.NextSerial++) {}

bool TIcsGame::IsPlaying() const {
  return (Relation == 1 || Relation == -1) && !Ended;
}

std::optional<TSide> TIcsGame::MyColor() const {
  // Relation 1 means the side to move is the user's, and -1 means it is the opponent's.
  if (Relation == 1)
    return Game.Pos.SideToMove;
  if (Relation == -1)
    return Opponent(Game.Pos.SideToMove);
  return std::nullopt;
}

bool TIcsGame::CanUserMove() {
  const bool engineMoves = Session.EnginePlays && IsPlaying();
  // The user may move in their own game or an examined one (relation 2), unless the engine plays.
  // Refusals are checked in this order: ended, engine, not your move. Every other relation gets
  // the observing message.
  if ((Relation == 1 || Relation == 2) && !Ended && !engineMoves)
    return true;
  if (Ended)
    SetMessage("The game is over", true);
  else if (engineMoves)
    SetMessage("The engine plays this game", true);
  else if (Relation == -1)
    SetMessage("Not your move", true);
  else
    SetMessage("You are observing this game", true);
  return false;
}

bool TIcsGame::CanPremove() {
  // Premoves are only taken while the opponent is to move.
  return Relation == -1 && !Ended && !Session.EnginePlays && !SteppedBack();
}

void TIcsGame::AnswerPremove() {
  if (!Premove)
    return;
  // An ended game has no colour, so any waiting premove is dropped.
  const std::optional<TSide> mine = Ended ? std::nullopt : MyColor();
  const TPremoveDecision decision =
      mine ? DecidePremove(Game.Pos, Premove, *mine, Session.EnginePlays)
           : TPremoveDecision{pvDrop, {}};
  // pvNone keeps the premove for a later board line.
  if (decision.Verdict == pvNone)
    return;
  const TMove chosen = *Premove;
  Premove.reset();
  if (decision.Verdict == pvPlay) {
    SubmitMove(decision.Move, false);
    return;
  }
  // In an ended game the premove is dropped with no message.
  if (!mine)
    return;
  const std::string why = Session.EnginePlays ? "the engine plays this game" : "not legal now";
  SetMessage("Premove " + MoveToUci(chosen) + " dropped: " + why, false);
}

void TIcsGame::SubmitMove(TMove m, bool) {
  // The second parameter is unused. Only the server text is sent, and the local board is not
  // changed here.
  Session.SendMove(MoveToServer(m));
}

std::string ClockComment(int64_t ms) {
  // For example, 3725000 ms gives "[%clk 1:02:05]". Negative times show as zero, and "%%" prints a
  // literal '%'.
  const long long seconds = ms < 0 ? 0 : ms / 1000;
  char text[48];
  std::snprintf(text, sizeof text, "[%%clk %lld:%02lld:%02lld]", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

std::string PgnTimeControl(int initialMinutes, int incrementSeconds) {
  if (initialMinutes <= 0 && incrementSeconds <= 0)
    return "-";
  // Minutes are turned into seconds: 3 and 2 give "180+2". The product is taken in 64 bits.
  return std::to_string(int64_t(initialMinutes) * 60) + "+" + std::to_string(incrementSeconds);
}

std::string TIcsGame::PlayerName(TSide side) {
  const bool white = side == TSide::White;
  const std::string &rating = white ? WhiteRating : BlackRating;
  std::string name = white ? White : Black;
  // An empty rating and "0" are both left off the name.
  if (!rating.empty() && rating != "0")
    name += " (" + rating + ")";
  return name;
}

std::string TIcsGame::Title() {
  std::string title;
  if (!GameType.empty())
    title = (Rated ? "rated " : "unrated ") + GameType + TimeControl(InitialTime, Increment) +
            MiddleDot;
  title += "game " + std::to_string(GameNo);
  if (Relation == 0)
    title += std::string(MiddleDot) + "observing";
  else if (Relation == 2 || Relation == -2)
    title += std::string(MiddleDot) + "examining";
  return title + MiddleDot + Session.Address.Host;
}

bool TIcsGame::HasClocks() {
  return true;
}

int64_t TIcsGame::ClockMs(TSide side) {
  int64_t ms = side == TSide::White ? WhiteTime : BlackTime;
  // Stored times are those of the last board line. The side to move loses the time that has passed
  // since ClockStamp, so the result can go negative.
  if (ClockRunning && !Ended && side == Game.Pos.SideToMove)
    ms -= TickMs() - ClockStamp;
  return ms;
}

bool TIcsGame::LowTime(TSide side) {
  if (InitialTime <= 0 && Increment <= 0)
    return false;
  // Longer games leave more to do in the last seconds: they warn earlier.
  const int64_t alertMs = InitialTime >= 3 ? 20'000 : 10'000;
  return ClockMs(side) < alertMs;
}

bool TIcsGame::IsOver() {
  return Ended;
}

std::string TIcsGame::ResultText() {
  return Ended ? EndReason : std::string();
}

std::string TIcsGame::ResultCode() {
  return Result;
}

std::string TIcsGame::MoveNote(int ply) {
  // A ply outside 0..MaxPlies-1 has no note.
  if (ply < 0 || ply >= MaxPlies)
    return {};
  return MoveNotes[size_t(ply)];
}

std::string TIcsGame::TabCaption() const {
  std::string caption;
  if (Relation == 0)
    caption = "obs ";
  else if (Relation == 2 || Relation == -2)
    caption = "ex ";
  caption += std::to_string(GameNo) + " " + White + "-" + Black;
  if (Ended)
    caption += " " + Result;
  return caption;
}

TPgnFields TIcsGame::PgnFields() const {
  TPgnFields fields;
  fields.White = White;
  fields.Black = Black;
  fields.Event = Session.ServerName.empty() ? Session.Address.Host : Session.ServerName;
  if (!GameType.empty())
    fields.Event += (Rated ? " rated " : " unrated ") + GameType;
  fields.Event += " game";
  fields.Site = Session.Address.Host;
  fields.Result = Result.empty() ? "*" : Result;
  fields.Tags.emplace_back("TimeControl", PgnTimeControl(InitialTime, Increment));
  if (!Rules.PgnVariant.empty())
    fields.Tags.emplace_back("Variant", Rules.PgnVariant);
  // A rating that ToInt reads as 0 or less, with 0 as the fallback, gets no Elo tag.
  for (const auto &[tag, rating] :
       {std::pair{"WhiteElo", &WhiteRating}, {"BlackElo", &BlackRating}})
    if (ToInt(*rating, 0) > 0)
      fields.Tags.emplace_back(tag, *rating);
  const bool clocked = InitialTime > 0 || Increment > 0;
  const int plies = std::clamp(Game.PlyCount, 0, MaxPlies);
  fields.Notes.reserve(size_t(plies));
  for (size_t i = 0; i < size_t(plies); ++i) {
    // A stored note wins. Otherwise the note is the move's time taken, and it is prefixed by a
    // clock comment when the game has a clock and the ply's clock is known (not negative).
    std::string note = MoveNotes[i].empty() ? FormatMoveTime(MoveTimes[i]) : MoveNotes[i];
    if (clocked && PlyFacts[i].ClockMs >= 0)
      note = ClockComment(PlyFacts[i].ClockMs) + (note.empty() ? "" : " " + note);
    fields.Notes.push_back(std::move(note));
  }
  return fields;
}

void TIcsGame::FollowMove(TMove move, const TStyle12 &record) {
  // Indexed before PlayMove, so the record's time and clock go with the move just made. If Black
  // is to move, White moved, so White's clock is kept.
  const size_t ply = size_t(Game.PlyCount);
  MoveTimes[ply] = record.TimeTaken;
  // The side to move now is the one that did not move.
  PlyFacts[ply].ClockMs = record.ToMove == TSide::Black ? record.WhiteTime : record.BlackTime;
  PlayMove(Game, move);
}

void TIcsGame::UpdateFromStyle12(const TStyle12 &record) {
  Relation = record.Relation;
  White = record.White;
  Black = record.Black;
  InitialTime = record.InitialTime;
  Increment = record.Increment;
  WhiteTime = record.WhiteTime;
  BlackTime = record.BlackTime;
  ClockStamp = TickMs();
  ClockRunning = record.ClockTicking;
  if (Relation == 1 || Relation == -1)
    Flipped = (Relation == 1) == (record.ToMove == TSide::Black);
  else if (Game.PlyCount == 0)
    Flipped = record.Flip;

  // The usual line is the position before, or the one after the named move,
  // with the same castling flags: that is told without building a FEN.
  if (SameAsRecord(Game.Pos, record))
    return;
  TMove move;
  TPosition next;
  // "none" names no move. A move is only parsed while the history still has room.
  const bool parsed = record.PrettyMove != "none" && Game.PlyCount < MaxPlies &&
                      ParseMove(Game.Pos, record.PrettyMove, move);
  if (parsed) {
    next = Game.Pos;
    MakeMove(next, move);
  }
  if (parsed && SameAsRecord(next, record)) {
    FollowMove(move, record);
    return;
  }

  // Otherwise both sides go through the FEN reader, so castling flags that
  // the server keeps for a rook that is gone compare equal.
  if (!parsed && Rules.Variant != TVariant::Crazyhouse &&
      record.PrettyMove.find('@') != std::string::npos)
    Session.Notice("Game " + std::to_string(GameNo) + ": the drop " + record.PrettyMove +
                   " has no place in a " + (GameType.empty() ? "standard" : GameType) +
                   " game; the board takes the server's position");
  const std::string fen = Style12ToFen(record);
  TPosition target;
  const bool readable = ParseFen(fen, target, Rules.Variant);
  // Both sides compared after the FEN reader: no change.
  if (readable && SamePlace(target, Game.Pos))
    return;
  // The move is followed only if the position after it matches the record through the FEN reader.
  if (readable && parsed && SamePlace(next, target)) {
    FollowMove(move, record);
    return;
  }
  // Anything else starts a fresh history at the record's position.
  NewGame(Game, fen, Rules.Variant, Rules.Chess960);
  // Times and notes belong to the history that was just dropped.
  MoveTimes.clear();
  MoveNotes.clear();
  PlyFacts.clear();
}

void TIcsGame::ListedClocks(const TPlyList<std::string> &times, int plies,
                            TPlyList<TPlyFacts> &facts) const {
  // Rebuilds each side's clock from the listed move times. For example, 3 minutes with 2 s
  // increment: after White spends 5 s, 180000 - 5000 + 2000 = 177000 ms. The first unreadable time
  // stops the rebuild, leaving the later plies as they were. Clocks below zero are stored as 0.
  if (InitialTime <= 0 && Increment <= 0)
    return;
  // Each side starts with the initial time and gains the increment per move.
  int64_t clocks[2] = {int64_t(InitialTime) * 60000, int64_t(InitialTime) * 60000};
  for (int ply = 0; ply < plies; ++ply) {
    const int64_t spent = ParseClock(times[size_t(ply)]);
    if (spent < 0)
      return;
    // Even plies use one clock and odd plies the other. Both start equal.
    int64_t &clock = clocks[ply % 2];
    clock = clock - spent + int64_t(Increment) * 1000;
    facts[size_t(ply)].ClockMs = clock < 0 ? 0 : clock;
  }
}

// Replays the listed moves from the list's start position, looking for the ply whose position
// matches Game.StartPos. The result is that ply, 0 when the list starts there, or -1 when no match
// is found or a followed move is illegal. Only a positive result with room to spare replaces the
// history. The listed moves come first, then the followed ones, and the times, notes and clocks
// shift by the same amount.
int TIcsGame::TakeHistory(const TMoveListAnswer &answer) {
  TGame listed;
  NewGame(listed, answer.HasStart ? Style12ToFen(answer.Start) : std::string(), Rules.Variant,
          Rules.Chess960);
  // A position that comes again (a repetition) is taken at the ply the
  // board line named.
  const int wanted = PlyNumber(Game.StartPos) - PlyNumber(listed.StartPos);
  int found = -1;
  for (size_t ply = 0;; ++ply) {
    // The first match is kept unless a later match falls exactly on the wanted ply.
    if (SamePlace(listed.Pos, Game.StartPos) && (found < 0 || int(ply) == wanted))
      found = int(ply);
    TMove move;
    if (ply == answer.Moves.size() || listed.PlyCount >= MaxPlies ||
        !ParseMove(listed.Pos, answer.Moves[ply].San, move))
      break;
    PlayMove(listed, move);
  }
  if (found <= 0 || found + Game.PlyCount > MaxPlies)
    return found;
  TGame joined;
  NewGame(joined, listed.StartFen, Rules.Variant, Rules.Chess960);
  TPlyList<std::string> times, notes;
  TPlyList<TPlyFacts> facts;
  for (int ply = 0; ply < found; ++ply) {
    times[size_t(ply)] = answer.Moves[size_t(ply)].Time;
    PlayMove(joined, listed.Moves[size_t(ply)]);
  }
  ListedClocks(times, found, facts);
  for (int ply = 0; ply < Game.PlyCount; ++ply) {
    const TMove move = Game.Moves[size_t(ply)];
    // The history is built in a separate game, so a failure here leaves Game unchanged.
    if (!Legal(joined.Pos, move))
      return -1;
    times[size_t(found + ply)] = MoveTimes[size_t(ply)];
    notes[size_t(found + ply)] = MoveNotes[size_t(ply)];
    facts[size_t(found + ply)] = PlyFacts[size_t(ply)];
    PlayMove(joined, move);
  }
  Game = std::move(joined);
  MoveTimes = std::move(times);
  MoveNotes = std::move(notes);
  PlyFacts = std::move(facts);
  return found;
}

// ---------------------------------------------------------------------------
// The session's games

TIcsGame *TIcsSession::FindGame(int gameNo) {
  // Searched newest first, so a reused game number finds the latest game.
  for (auto game = Games.rbegin(); game != Games.rend(); ++game)
    if ((*game)->GameNo == gameNo)
      return game->get();
  return nullptr;
}

TIcsGame &TIcsSession::GetGame(int gameNo) {
  TIcsGame *found = FindGame(gameNo);
  // A game that has ended is never reused: a new one is made. A preceding "Creating:" line
  // supplies names, ratings and type once, and is then cleared.
  if (found && !found->Ended)
    return *found;
  auto game = std::make_unique<TIcsGame>(*this, gameNo);
  if (PendingCreate.Kind == ieCreating) {
    game->White = PendingCreate.White;
    game->Black = PendingCreate.Black;
    game->WhiteRating = PendingCreate.WhiteRating;
    game->BlackRating = PendingCreate.BlackRating;
    game->Rated = PendingCreate.Rated;
    game->SetGameType(PendingCreate.GameType);
    PendingCreate = TIcsEvent();
  }
  Games.push_back(std::move(game));
  return *Games.back();
}

void TIcsSession::CloseGame(TIcsGame *game) {
  auto at = std::find_if(Games.begin(), Games.end(),
                         [game](const std::unique_ptr<TIcsGame> &g) { return g.get() == game; });
  if (at == Games.end())
    return;
  if (!game->Ended) {
    // Observed games (relation 0 or -2) are unobserved and examined games (2) unexamined. An
    // ongoing game with any other relation besides -3 stays open. Closed games move to
    // RetiredGames instead of being destroyed.
    if (game->Relation == 0 || game->Relation == -2)
      SendCommand("unobserve " + std::to_string(game->GameNo), true);
    else if (game->Relation == 2)
      SendCommand("unexamine", true);
    else if (game->Relation != -3) // an isolated position has nothing to stop
      return;
  }
  RetiredGames.push_back(std::move(*at));
  Games.erase(at);
}

void TIcsSession::GameEvent(const TIcsEvent &event) {
  if (event.Kind == ieStyle12) {
    TIcsGame &game = GetGame(event.GameNo);
    const bool firstBoard = !game.BoardSeen;
    game.BoardSeen = true;
    game.UpdateFromStyle12(event.Style12);
    // Before anything else looks at the line: a premove is played at once.
    game.AnswerPremove();
    // The move list is requested once, on the first board line of a game joined late.
    if (firstBoard && UnderWay(event.Style12))
      AskMoves(game);
    if (OnGameUpdate)
      OnGameUpdate(game);
    return;
  }
  // Every non-board event is echoed to the console.
  AddLine(Console(), event.Text);
  if (event.Kind == ieGameStart) {
    TIcsGame *old = FindGame(event.GameNo);
    // A "Creating" start for a number whose game is still open ends the old game as "*".
    if (old && !old->Ended && event.Message.compare(0, 8, "Creating") == 0) {
      old->Ended = true;
      static const std::string unseenResult = "*", unseenReason = "its end was not seen";
      old->Result = unseenResult;
      old->EndReason = unseenReason;
      if (OnGameEnded)
        OnGameEnded(*old);
      if (OnGameUpdate)
        OnGameUpdate(*old);
    }
    TIcsGame &game = GetGame(event.GameNo);
    game.White = event.White;
    game.Black = event.Black;
    // A type already set from the "Creating:" line is kept.
    if (game.GameType.empty())
      game.SetGameType(GameTypeOfStartLine(event.Message));
    if (OnGameUpdate)
      OnGameUpdate(game);
    return;
  }
  // Every other kind that reaches this point is handled as a game end.
  TIcsGame *game = FindGame(event.GameNo);
  if (!game || game->Ended)
    return;
  game->Ended = true;
  game->Premove.reset();
  game->Result = event.Result;
  game->EndReason = event.Message;
  if (OnGameEnded)
    OnGameEnded(*game);
  if (OnGameUpdate)
    OnGameUpdate(*game);
  // The end may free the user for a waiting adjourned game.
  ResumeIfFree();
}

void TIcsSession::GameNotices(const std::string &text) {
  static const std::string removing = "Removing game ";
  static const std::string notification = "Notification: ";
  if (text.compare(0, removing.size(), removing) == 0) {
    const size_t start = removing.size();
    const size_t end = text.find(' ', start);
    const std::string number = text.substr(start, end == std::string::npos ? end : end - start);
    const int gameNo = ToInt(number, -1);
    TIcsGame *game = FindGame(gameNo);
    // Only a game the user is not playing is marked gone when it leaves the observation list.
    if (game && text.find("observation list") != std::string::npos && !game->IsPlaying()) {
      game->Ended = true;
      if (OnGameGone)
        OnGameGone(*game);
    }
  } else if (text.compare(0, notification.size(), notification) == 0 &&
             text.find("adjourned game with you") != std::string::npos) {
    const size_t start = notification.size();
    const size_t comma = text.find(',', start);
    // The opponent is the text before the first comma.
    const std::string who = text.substr(start, comma == std::string::npos ? comma : comma - start);
    if (!who.empty())
      AdjournedOpponentArrived(who);
  }
}

bool TIcsSession::PlayingNow() const {
  return std::any_of(Games.begin(), Games.end(),
                     [](const auto &game) { return game->IsPlaying(); });
}

void TIcsSession::AdjournedOpponentArrived(const std::string &who) {
  // While HoldResumes is set, arrivals are neither resumed nor queued.
  if (HoldResumes)
    return;
  if (!PlayingNow()) {
    SendCommand("resume " + who, true);
    return;
  }
  // Each name is queued only once.
  if (std::find(ResumeWhenFree.begin(), ResumeWhenFree.end(), who) == ResumeWhenFree.end())
    ResumeWhenFree.push_back(who);
}

void TIcsSession::ResumeIfFree() {
  if (PlayingNow() || ResumeWhenFree.empty())
    return;
  std::vector<std::string> waiting;
  // The queue is emptied before HoldResumes is checked, so while it is set the waiting names are
  // discarded.
  waiting.swap(ResumeWhenFree);
  if (HoldResumes)
    return;
  // The server starts one of them; the others are asked again when it ends.
  SendCommand("resume " + waiting.front(), true);
  ResumeWhenFree.assign(waiting.begin() + 1, waiting.end());
}
