#pragma once
// A busy lobby on the fake server: once the client has asked for "games"
// (answered with GameCount rows), the seek lines of SeekCount seeks, then
// one seek line every IntervalMs, a seek withdrawn and put back by turns,
// until a new client connects.

#include "demo/fakefics.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace fakefics {

// The seek line of seek index (1-based) in its variant (any number).
std::string BusySeekLine(int index, int variant);
// The answer to "games": rows in FICS proper's form, the closing line and a prompt.
std::string BusyGamesListing(int gameCount);

class TBusyLobby {
public:
  TBusyLobby(TFakeFicsServer &server, int seekCount = 500, int gameCount = 300,
             int64_t intervalMs = 50);
  ~TBusyLobby();
  TBusyLobby(const TBusyLobby &) = delete;
  TBusyLobby &operator=(const TBusyLobby &) = delete;

  // Seek lines sent since the start, the first SeekCount included.
  int64_t LinesSent() const;
  // "games" commands received.
  int GamesRequests() const;

private:
  void Loop();
  void ReadCommands();

  TFakeFicsServer &Server;
  const int SeekCount;
  const int64_t IntervalMs;
  mutable std::mutex Mutex;
  size_t CommandsSeen = 0;
  int ConnectionsSeen = 0;
  int Requests = 0;
  bool Streaming = false;
  bool FirstSent = false;
  int64_t Sent = 0;
  int64_t Step = 0;
  int64_t DueMs = 0;
  std::atomic<bool> Stopping{false};
  std::thread Thread;
};

} // namespace fakefics
