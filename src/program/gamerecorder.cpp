/*
 * Carries the account's games into the game store in steps: Update and HistoryAdded only note a
 * game's serial in Marked, Flush later writes each marked game still in play through Write, and
 * Ended writes the rest and closes the row. Write begins a store row the first time a serial is
 * seen and keeps a TRecord in Records with the count of stored plies, so Store sends only the new
 * plies or, after a take-back or added history, all of them again. Store failures reach OnProblem
 * at most once until the next Open.
 */
#include "program/gamerecorder.h"

#include "base/text.h"
#include "ics/icsgame.h"
#include "ics/session.h"
#include "store/statistics.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Game types that are plain chess, the empty type included; any other type is stored as its own
// variant name.
const char *const ChessTypes[] = {"blitz", "lightning", "standard", "untimed", ""};

std::string VariantOf(const std::string &type) {
  const bool chess =
      std::find(std::begin(ChessTypes), std::end(ChessTypes), type) != std::end(ChessTypes);
  return chess ? "chess" : type;
}

bool UserIsWhite(const TIcsGame &game) {
  return game.MyColor() == TSide::White;
}

bool WhiteMoved(const TIcsGame &game, int ply) {
  return SideOfPly(game.Game, ply) == TSide::White;
}

TMoveFacts MoveFactsOf(const TIcsGame &game, int ply) {
  const TPlyFacts &facts = game.PlyFacts[size_t(ply)];
  TMoveFacts move;
  move.Ply = ply;
  move.San = game.Game.Sans[size_t(ply)];
  move.ClockMs = facts.ClockMs;
  move.SpentMs = ParseClock(game.MoveTimes[size_t(ply)]);
  move.Mine = WhiteMoved(game, ply) == UserIsWhite(game);
  move.ByEngine = move.Mine && facts.ByEngine;
  move.Book = facts.Book;
  move.Depth = facts.Depth;
  move.Score = facts.Score;
  move.Nodes = facts.Nodes;
  move.ThinkMs = facts.ThinkMs;
  move.HandlingMs = facts.HandlingMs;
  // What the server counted beyond our own time was on the way; only a
  // server that counts milliseconds tells it.
  if (move.ByEngine && move.SpentMs >= 0 && game.Session.MsClocks)
    move.LagMs = std::max<int64_t>(0, move.SpentMs - std::max<int64_t>(0, facts.ThinkMs) -
                                          std::max<int64_t>(0, facts.HandlingMs));
  return move;
}

bool LostOnTime(const TIcsGame &game) {
  const std::string lost = UserIsWhite(game) ? "0-1" : "1-0";
  // The loss is the other side's win with an end reason that mentions "on time"; e.g. as Black,
  // "1-0" with a reason containing "on time".
  return game.Result == lost && game.EndReason.find("on time") != std::string::npos;
}

} // namespace

bool TGameRecorder::Open(const std::string &path) {
  Records.clear();
  // Cleared so that a store opened anew can report its own problem.
  Reported = false;
  std::error_code ignored;
  const fs::path folder = fs::path(path).parent_path();
  // A missing folder is made owner-only; errors here are not reported themselves.
  if (!folder.empty() && !fs::exists(folder, ignored) && fs::create_directories(folder, ignored))
    fs::permissions(folder, fs::perms::owner_all, ignored);
  if (Games.Open(path, Now()) == TStoreState::Open)
    return true;
  Report();
  return false;
}

void TGameRecorder::Close() {
  Games.Close();
  Records.clear();
}

int64_t TGameRecorder::Now() const {
  return int64_t(std::time(nullptr));
}

void TGameRecorder::Report() {
  // Only the first problem after Open is passed on, and only when the store names one.
  if (Reported || Games.Problem().empty())
    return;
  Reported = true;
  if (OnProblem)
    OnProblem(Games.Problem());
}

TGameRecorder::TRecord *TGameRecorder::Begin(TIcsGame &game, const TPlayerFacts &player) {
  TGameFacts facts;
  // The server's name when the session has one, else the host it connected to.
  facts.Server =
      game.Session.ServerName.empty() ? game.Session.Address.Host : game.Session.ServerName;
  facts.White = game.White;
  facts.Black = game.Black;
  facts.WhiteElo = ToInt(game.WhiteRating, 0);
  facts.BlackElo = ToInt(game.BlackRating, 0);
  facts.Rated = game.Rated;
  facts.Type = game.GameType;
  facts.TimeControl = PgnTimeControl(game.InitialTime, game.Increment);
  facts.Variant = VariantOf(game.GameType);
  facts.UserIsWhite = UserIsWhite(game);
  facts.EnginePlays = player.EnginePlays;
  facts.EngineName = player.EnginePlays ? player.EngineName : "";
  facts.EngineSettings = player.EnginePlays ? player.EngineSettings : "";
  facts.StartFen = game.Game.StartFen;
  facts.StartTime = Now();
  const int64_t id = Games.BeginGame(facts);
  // An id of 0 means no row was made; no record is kept, so the game's next Write tries Begin
  // again.
  if (id == 0) {
    Report();
    return nullptr;
  }
  // Assigning a fresh record with 0 plies replaces any record left under the same serial.
  return &(Records[game.Serial] = TRecord{id, 0});
}

void TGameRecorder::Store(TIcsGame &game, TRecord &record, bool replace) {
  // Plies beyond MaxPlies are never stored; with the same count and no rewrite there is nothing to
  // write.
  const int32_t plies = std::min(game.Game.PlyCount, MaxPlies);
  if (!replace && plies == record.Plies)
    return;
  // A take-back shortens the record: what is stored is replaced.
  replace = replace || plies < record.Plies;
  std::vector<TMoveFacts> moves;
  for (int ply = replace ? 0 : record.Plies; ply < plies; ++ply)
    moves.push_back(MoveFactsOf(game, ply));
  const bool stored =
      replace ? Games.ReplaceMoves(record.Id, moves) : Games.AddMoves(record.Id, moves);
  // On failure Plies stays as it was, so the next write tries the same plies again.
  if (stored)
    record.Plies = plies;
  else
    Report();
}

void TGameRecorder::Update(TIcsGame &game) {
  // Only running games the account plays are marked, and only while the store is open.
  if (Games.IsOpen() && !game.Ended && game.MyColor())
    Marked.insert(game.Serial);
}

void TGameRecorder::HistoryAdded(TIcsGame &game) {
  const auto found = Records.find(game.Serial);
  if (found != Records.end())
    found->second.Rewrite = true;
  Update(game);
}

void TGameRecorder::Write(TIcsGame &game, const TPlayerFacts &player) {
  auto found = Records.find(game.Serial);
  TRecord *record = found != Records.end() ? &found->second : Begin(game, player);
  if (!record)
    return;
  // Rewrite, set by HistoryAdded, makes this write replace every stored move, since moves came in
  // front of what was stored.
  Store(game, *record, record->Rewrite);
  record->Rewrite = false;
}

void TGameRecorder::Flush(TIcsSession &session, const TPlayerFacts &player) {
  if (Marked.empty())
    return;
  // A marked game that left the session or has ended is not written here; Marked is cleared either
  // way.
  for (const auto &game : session.Games)
    if (Marked.count(game->Serial) && !game->Ended && game->MyColor())
      Write(*game, player);
  Marked.clear();
}

std::string TGameRecorder::Ended(TIcsGame &game, const TPlayerFacts &player,
                                 const std::string &pgn) {
  if (!Games.IsOpen())
    return {};
  // Ended writes the game itself, so its mark for Flush is dropped.
  Marked.erase(game.Serial);
  Write(game, player);
  const auto found = Records.find(game.Serial);
  if (found == Records.end())
    return {};
  // Copied because the map entry is erased next.
  const TRecord record = found->second;
  Records.erase(found);
  // A game without a result is closed as "*".
  if (!Games.EndGame(record.Id, TGameEnd{game.Result.empty() ? "*" : game.Result, game.EndReason,
                                         Now(), pgn})) {
    Report();
    return {};
  }
  if (!LostOnTime(game))
    return {};
  // Only for a time loss does the store sum where the game's time went, for the notice line.
  const TTimeUse use = Games.TimeUseOf(record.Id);
  return TimeLossText(use.SpentMs, use.EngineMs, use.LagMs, use.HandlingMs);
}
