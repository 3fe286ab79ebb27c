/*
 * Fakes busy FICS games for observers. ReplayBoards turns a random legal game into board lines
 * with made-up clock times, and MoveListText turns those lines back into a "moves" answer.
 * TBusyGames registers the fixed replies, then runs a thread that reads newly received commands,
 * sends one board line per watched game each interval, and sends a move list when one is asked
 * for. All per-game state is shared between that thread and the counters, under Mutex.
 */
#include "busy_games.h"

#include "base/clock.h"
#include "chess/fen.h"
#include "chess/game.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "demo/boardline.h"
#include "randomgame.h"

#include <algorithm>
#include <chrono>

namespace fakefics {

namespace {

const char *const Names[][2] = {{"Anna", "Bob"}, {"Carla", "David"}, {"Erik", "Fiona"}};

// The header shown on "observe": the players come from the first board line, while the ratings and
// time control are fixed text.
std::string GameHeader(const TBoardLine &board) {
  const std::string number = std::to_string(board.GameNo);
  return "You are now observing game " + number + ".\n\rGame " + number + ": " + board.White +
         " (1500) " + board.Black + " (1612) unrated blitz 3 0\n\r";
}

// The game number of "observe <n>", "unobserve <n>" or "moves <n>" (also with
// the "$" that bypasses the user's aliases), else 0.
int GameNoOf(const std::string &command, const std::string &verb) {
  // A leading "$" is skipped before the verb is matched.
  const size_t from = command.rfind('$', 0) == 0 ? 1 : 0;
  if (command.compare(from, verb.size() + 1, verb + " ") != 0)
    return 0;
  const std::string number = command.substr(from + verb.size() + 1);
  // Up to six digits only, so std::stoi cannot overflow. Any other text gives 0.
  if (number.empty() || number.size() > 6 ||
      number.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  return std::stoi(number);
}

} // namespace

std::vector<TBoardLine> ReplayBoards(int gameNo, int plies) {
  sparring::TBoardPlayers players;
  players.GameNo = gameNo;
  // Names are picked by game number modulo 3: game 1 is Carla and David, and game 3 is Anna and
  // Bob.
  const auto &names = Names[size_t(gameNo) % std::size(Names)];
  players.White = names[0];
  players.Black = names[1];
  players.Minutes = 3;
  TGame record;
  PlayRandomGame(record, plies);
  TGame game;
  NewGame(game, StandardFen);
  TBySide<int64_t> clocks = {{180000, 180000}};
  std::vector<TBoardLine> boards;
  int64_t taken = 0;
  for (int ply = 0; ply <= record.PlyCount; ++ply) {
    if (ply > 0) {
      const TSide side = game.Pos.SideToMove;
      // The time each ply takes varies between 200 and 2199 ms. Ply 1 takes 200 + 7919 % 2000 =
      // 2119 ms and ply 2 takes 200 + 15838 % 2000 = 2038 ms. The mover's clock never falls below
      // 1000 ms.
      taken = 200 + (int64_t(ply) * 7919) % 2000;
      clocks[side] = std::max<int64_t>(clocks[side] - taken, 1000);
      PlayMove(game, record.Moves[size_t(ply - 1)]);
    }
    TBoardLine line =
        sparring::BoardLineOf(game, ply > 0 ? &record.Moves[size_t(ply - 1)] : nullptr, players,
                              clocks[TSide::White], clocks[TSide::Black], taken);
    line.Relation = 0;
    boards.push_back(line);
  }
  return boards;
}

// The answer to "moves N" after board line `last`: the moves are read back
// from the lines, each with the time its mover's clock lost.
std::string MoveListText(const std::vector<TBoardLine> &boards, size_t last) {
  const TBoardLine &first = boards.front();
  sparring::TBoardPlayers players;
  players.GameNo = first.GameNo;
  players.White = first.White;
  players.Black = first.Black;
  players.Minutes = first.InitialMinutes;
  TGame game;
  NewGame(game, StandardFen);
  std::vector<int64_t> takenMs;
  // Replays up to line `last`, stopping early at the end of the lines or at the first move that
  // does not parse.
  for (size_t ply = 1; ply <= last && ply < boards.size(); ++ply) {
    TMove move;
    if (!ParseMove(game.Pos, boards[ply].PrettyMove, move))
      break;
    const bool white = game.Pos.SideToMove == TSide::White;
    const TBoardLine &before = boards[ply - 1], &after = boards[ply];
    // Each move's time is how much its mover's clock dropped between the two lines, so the 1000 ms
    // floor shows up as shorter times late in a long game.
    takenMs.push_back(white ? before.WhiteMs - after.WhiteMs : before.BlackMs - after.BlackMs);
    PlayMove(game, move);
  }
  std::string text;
  for (const std::string &line : sparring::MoveListLines(game, players, takenMs))
    text += line + "\n\r";
  return text + "fics% ";
}

TBusyGames::TBusyGames(TFakeFicsServer &server, std::vector<int> gameNos, int64_t intervalMs)
    : Server(server), IntervalMs(std::max<int64_t>(intervalMs, 1)) {
  for (const int gameNo : gameNos) {
    TBusyGame game;
    game.GameNo = gameNo;
    game.Boards = ReplayBoards(gameNo);
    // The games are the same moves, each shown from another point of its loop.
    game.Next = game.Boards.size() * Games.size() / std::max<size_t>(gameNos.size(), 1);
    Server.Reply("observe " + std::to_string(gameNo), GameHeader(game.Boards.front()));
    Server.Reply("unobserve " + std::to_string(gameNo),
                 "Removing game " + std::to_string(gameNo) + " from observation list.\n\rfics% ");
    // Answered from the loop, with the moves of the line last sent.
    Server.Reply("moves " + std::to_string(gameNo), "");
    Server.Reply("$moves " + std::to_string(gameNo), "");
    Games.push_back(std::move(game));
  }
  // The thread is started only after Games is complete, because the constructor fills Games
  // without taking the lock.
  Thread = std::thread(&TBusyGames::Loop, this);
}

TBusyGames::~TBusyGames() {
  Stopping = true;
  // Loop checks Stopping on each pass and sleeps at most about 10 ms, so join does not wait long.
  Thread.join();
}

int64_t TBusyGames::LinesSent(int gameNo) const {
  std::lock_guard<std::mutex> guard(Mutex);
  for (const TBusyGame &game : Games)
    if (game.GameNo == gameNo)
      return game.Sent;
  return 0;
}

int TBusyGames::ObserveRequests(int gameNo) const {
  std::lock_guard<std::mutex> guard(Mutex);
  for (const TBusyGame &game : Games)
    if (game.GameNo == gameNo)
      return game.Requests;
  return 0;
}

// Does not lock by itself; the caller must hold Mutex. Game number 0 from GameNoOf matches nothing
// unless a game is numbered 0.
TBusyGames::TBusyGame *TBusyGames::Find(int gameNo) {
  for (TBusyGame &game : Games)
    if (game.GameNo == gameNo)
      return &game;
  return nullptr;
}

void TBusyGames::ReadCommands() {
  // The server is queried before the lock is taken. A change in the connection count stops all
  // games, so a new client has to observe them again.
  const int connections = Server.Connections();
  const std::vector<TReceivedLine> received = Server.Received();
  std::lock_guard<std::mutex> guard(Mutex);
  if (connections != ConnectionsSeen) {
    ConnectionsSeen = connections;
    for (TBusyGame &game : Games)
      game.Watched = false;
  }
  const int64_t now = TickMs();
  // CommandsSeen persists across calls, so each received line is handled only once.
  for (; CommandsSeen < received.size(); ++CommandsSeen) {
    const std::string &text = received[CommandsSeen].Text;
    if (TBusyGame *game = Find(GameNoOf(text, "observe"))) {
      ++game->Requests;
      // The games start apart so that their lines do not arrive together.
      const int64_t offset = IntervalMs * (game - Games.data()) / int64_t(Games.size());
      game->Watched = true;
      game->DueMs = now + offset;
    } else if (TBusyGame *gone = Find(GameNoOf(text, "unobserve"))) {
      gone->Watched = false;
    } else if (TBusyGame *asked = Find(GameNoOf(text, "moves"))) {
      asked->MovesAsked = true;
    }
  }
}

void TBusyGames::Loop() {
  while (!Stopping) {
    ReadCommands();
    std::vector<std::string> due;
    int64_t now = TickMs();
    // Sleeping at most 10 ms keeps commands and Stopping checked often, even when no game is due.
    int64_t wake = now + 10;
    {
      std::lock_guard<std::mutex> guard(Mutex);
      for (TBusyGame &game : Games) {
        if (game.MovesAsked) {
          game.MovesAsked = false;
          const size_t count = game.Boards.size();
          // Next has already moved past the last line sent, so Next - 1 (wrapping around) is that
          // line. Before anything is sent, game 0 replays up to its final line.
          due.push_back(MoveListText(game.Boards, (game.Next + count - 1) % count));
        }
        if (!game.Watched)
          continue;
        if (game.DueMs <= now) {
          due.push_back("\n\r" + game.Boards[game.Next].ToLine() + "\n\rfics% ");
          game.Next = (game.Next + 1) % game.Boards.size();
          ++game.Sent;
          // A client that fell behind is not flooded to catch up.
          game.DueMs = std::max(game.DueMs + IntervalMs, now);
        }
        wake = std::min(wake, game.DueMs);
      }
    }
    // The sends happen after the lock is released, so the counter readers never wait on the
    // socket.
    for (const std::string &bytes : due)
      Server.SendRaw(bytes);
    now = TickMs();
    if (wake > now)
      std::this_thread::sleep_for(std::chrono::milliseconds(wake - now));
  }
}

} // namespace fakefics
