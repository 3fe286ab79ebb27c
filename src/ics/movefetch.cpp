// Fetching the moves of a game that was already under way when its first
// board line came, so that its record starts at move 1.
#include "base/text.h"
#include "ics/classify.h"
#include "ics/movelist.h"
#include "ics/session.h"

#include <algorithm>

void TIcsSession::AskMoves(TIcsGame &game) {
  if (State != ssOnline || !Net.Connected() || game.Relation < -2 || game.Relation > 2)
    return;
  TMoveFetch fetch;
  fetch.GameNo = game.GameNo;
  fetch.Serial = game.Serial;
  Fetches.push_back(std::move(fetch));
  TOutgoing line;
  line.Text = "moves " + std::to_string(game.GameNo);
  line.Fetch = true;
  Outgoing.push_back(std::move(line));
  SendQueued();
}

void TIcsSession::FetchWritten() {
  const auto waiting = std::find_if(Fetches.begin(), Fetches.end(),
                                    [](const TMoveFetch &fetch) { return !fetch.Written; });
  if (waiting != Fetches.end())
    waiting->Written = true;
}

// Lines are paced, so the answer to the written "moves" comes before the
// prompt that follows it, and nothing of the server's can come in between
// its lines. The blank line the servers write after it is taken too.
bool TIcsSession::TakeFetchedLine(const std::string &text) {
  if (Fetches.empty() || !Fetches.front().Written)
    return false;
  TMoveFetch &fetch = Fetches.front();
  std::string line = text;
  if (StripPrompts(line)) {
    // A prompt before any answer closes what the server sent before "moves"
    // went out: it may be read only after the command was written.
    if (fetch.Answered || !Trim(line).empty())
      FinishFetch();
    return false;
  }
  if (fetch.Closed) {
    if (Trim(line).empty())
      return true;
    FinishFetch();
    return false;
  }
  if (!fetch.Collecting) {
    if (Trim(line).empty())
      return true;
    fetch.Answered = true;
    const TIcsGame *game = FetchedGame(fetch);
    if (!OpensMoveList(line, fetch.GameNo, game ? game->White : "", game ? game->Black : ""))
      return false;
    fetch.Collecting = true;
  }
  if (fetch.Lines.size() < MaxMoveListLines)
    fetch.Lines.push_back(line);
  if (ClosesMoveList(line)) {
    fetch.Closed = true;
    TakeMoveList(fetch);
  }
  return true;
}

TIcsGame *TIcsSession::FetchedGame(const TMoveFetch &fetch) {
  for (const auto &game : Games)
    if (game->Serial == fetch.Serial)
      return game.get();
  return nullptr;
}

void TIcsSession::FinishFetch() {
  const TMoveFetch fetch = std::move(Fetches.front());
  Fetches.pop_front();
  // Without a list the server's refusal went to the console as it came.
  if (fetch.Collecting && !fetch.Closed)
    TakeMoveList(fetch);
}

void TIcsSession::TakeMoveList(const TMoveFetch &fetch) {
  TIcsGame *game = FetchedGame(fetch);
  if (!game)
    return;
  TMoveListAnswer answer;
  const int added = ParseMoveList(fetch.Lines, answer) ? game->TakeHistory(answer) : -1;
  if (added < 0) {
    Notice("-- the moves of game " + std::to_string(fetch.GameNo) +
           " could not be read: its record starts at move " +
           std::to_string(game->Game.StartPos.FullmoveNumber));
    return;
  }
  if (added == 0)
    return;
  if (OnHistoryAdded)
    OnHistoryAdded(*game, added);
  if (OnGameUpdate)
    OnGameUpdate(*game);
}
