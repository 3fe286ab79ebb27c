#pragma once
// A sparring partner on the fake FICS server: it logs the account in,
// challenges it once the set-up is through, starts the game when the
// challenge is accepted and answers every move of the account at once with a
// legal move of its own (a mate when it has one, else the biggest capture,
// else the first move generated), keeping both clocks like the server does.
// The game ends by mate, a draw rule, the account's flag, or the partner's
// resignation after MaxPlies. With Games above one it challenges again after
// each game, numbering the games on from GameNo.

#include "chess/game.h"
#include "chess/position.h"
#include "demo/boardline.h"
#include "demo/fakefics.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sparring {

struct TSparringOptions {
  std::string Account = "OstrelBot";
  std::string Password = "secret"; // empty: the account logs in as a guest
  std::string Name = "Sparring";
  bool AccountWhite = true;
  int GameNo = 17;
  int Minutes = 1;         // announced time control
  int Increment = 0;       // seconds
  int64_t StartMs = 60000; // on each clock at the start
  int MaxPlies = 160;
  bool Challenge = true; // false: the account is only logged in and left idle
  int Games = 1;         // played one after the other
  // A server on the original FICS code: clocks in seconds, one line per pass.
  bool OriginalServer = false;
  int64_t HeartbeatMs = 1000;
};

// The partner's reply in a position: mate, else the biggest capture, else
// the first move generated. False when there is no legal move.
bool PickReply(const TPosition &pos, TMove &move);

// Who plays the partner's game, for its board lines.
TBoardPlayers PlayersOf(const TSparringOptions &options);

// The server's closing line for a finished record, or empty while it goes on.
std::string EndLine(const TGame &game, const TSparringOptions &options);

class TSparringPartner {
public:
  TSparringPartner(fakefics::TFakeFicsServer &server, TSparringOptions options);
  ~TSparringPartner();
  TSparringPartner(const TSparringPartner &) = delete;
  TSparringPartner &operator=(const TSparringPartner &) = delete;

  // Until the last game is over.
  bool WaitForGameEnd(int64_t timeoutMs);
  bool GameOver() const;
  // The closing line of the last game that ended ("{Game 17 (...) ...} 1-0");
  // empty before.
  std::string EndText() const;
  // The closing lines of the games over so far, in order.
  std::vector<std::string> EndTexts() const;
  // The moves played, in SAN.
  std::vector<std::string> Sans() const;
  // Every command line the account sent, in order.
  std::vector<std::string> Commands() const;

  // Called with every line the partner sends and each command it gets
  // ("> " and the command), on the partner's thread.
  void SetTrace(std::function<void(const std::string &line)> trace);

private:
  void Loop();
  void Handle(const std::string &text);
  void StartGame();
  void SendChallenge();
  void Send(const std::string &line);
  void Finish(const std::string &line);
  bool AccountToMove() const;

  fakefics::TFakeFicsServer &Server;
  TSparringOptions Options; // GameNo counts on from game to game
  mutable std::mutex Mutex;
  std::condition_variable Changed;
  std::atomic<bool> Stopping{false};
  bool Challenged = false;
  bool Playing = false;
  bool Over = false;
  std::vector<std::string> Closings;
  TGame Record;
  TMove LastMove;
  int64_t WhiteMs = 0;
  int64_t BlackMs = 0;
  int64_t TurnStart = 0;
  std::vector<std::string> Seen;
  std::function<void(const std::string &line)> OnTrace;
  std::thread Thread;
};

} // namespace sparring
