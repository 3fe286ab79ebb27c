#pragma once
// Two (or more) busy games to observe on the fake server: each is a game of
// legal moves replayed in a loop, one board line every IntervalMs once the
// client has sent "observe <n>", until it sends "unobserve <n>" or a new
// client connects. "moves <n>" is answered with the moves up to the last
// line sent, as clients ask when they join a game under way. The count of
// lines sent tells whether a client really asked for the games and took them.

#include "demo/fakefics.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakefics {

// The board lines of a game of random legal moves (the tests' shared one) of
// the given length, as an observer of game gameNo sees them.
std::vector<TBoardLine> ReplayBoards(int gameNo, int plies = 160);

// The server's answer to "moves <n>" for boards[0..last]: the header, the
// moves two to a line with their times, and "{Still in progress} *".
std::string MoveListText(const std::vector<TBoardLine> &boards, size_t last);

class TBusyGames {
public:
  TBusyGames(TFakeFicsServer &server, std::vector<int> gameNos, int64_t intervalMs = 50);
  ~TBusyGames();
  TBusyGames(const TBusyGames &) = delete;
  TBusyGames &operator=(const TBusyGames &) = delete;

  // Board lines sent for the game since the start (0 for an unknown game).
  int64_t LinesSent(int gameNo) const;
  // "observe <n>" commands received for the game.
  int ObserveRequests(int gameNo) const;

private:
  struct TBusyGame {
    int GameNo = 0;
    std::vector<TBoardLine> Boards;
    size_t Next = 0;
    bool Watched = false;
    int64_t DueMs = 0;
    int64_t Sent = 0;
    int Requests = 0;
    bool MovesAsked = false;
  };

  void Loop();
  void ReadCommands();
  TBusyGame *Find(int gameNo);

  TFakeFicsServer &Server;
  const int64_t IntervalMs;
  mutable std::mutex Mutex;
  std::vector<TBusyGame> Games;
  size_t CommandsSeen = 0;
  int ConnectionsSeen = 0;
  std::atomic<bool> Stopping{false};
  std::thread Thread;
};

} // namespace fakefics
