/*
 * Fakes a busy FICS lobby. BusySeekLine and BusyGamesListing build seek and game-list text from
 * arithmetic on an index, so the same index always gives the same line. TBusyLobby answers "games"
 * with a fixed reply; once it sees that command, its thread sends every seek at once, then
 * alternately withdraws a seek with "<sr>" and sends it again in a new variant, one line per
 * interval. A new connection stops the stream until "games" is asked for again.
 */
#include "busy_lobby.h"

#include "base/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace fakefics {

std::string BusySeekLine(int index, int variant) {
  static const int minutes[] = {1, 2, 3, 5, 10, 15, 20, 30, 45, 90};
  // The variant shifts every field. Index 1 in variant 0 gives mix 1: rating 837, 2 minutes,
  // increment 1, rated. The same index in variant 1 gives mix 8.
  const int mix = index + variant * 7;
  // Every fourth index carries "02" instead of "00".
  return "<s> " + std::to_string(index) + " w=Seeker" + std::to_string(index) +
         " ti=" + (index % 4 == 0 ? "02" : "00") + " rt=" + std::to_string(800 + mix * 37 % 1900) +
         "  t=" + std::to_string(minutes[mix % 10]) + " i=" + std::to_string(mix % 7) +
         " r=" + (mix % 3 ? "r" : "u") + " tp=blitz c=? rr=0-9999 a=t f=f";
}

std::string BusyGamesListing(int gameCount) {
  std::string text = "\n\r";
  for (int game = 1; game <= gameCount; ++game) {
    char row[160];
    // Rows longer than the buffer are cut off by snprintf.
    std::snprintf(row, sizeof row,
                  "%3d %4d %-11s %4d %-10s [ br%3d %3d]   2:52 -  2:51 (39-39) W: %2d\n\r", game,
                  1000 + game * 3, ("White" + std::to_string(game)).c_str(), 1100 + game * 2,
                  ("Black" + std::to_string(game)).c_str(), 1 + game % 15, game % 5,
                  1 + game % 60);
    text += row;
  }
  return text + "\n\r  " + std::to_string(gameCount) + " games displayed.\n\rfics% ";
}

// SeekCount is kept at 1 or more, because Loop takes Step modulo it. IntervalMs is kept at 1 or
// more.
TBusyLobby::TBusyLobby(TFakeFicsServer &server, int seekCount, int gameCount, int64_t intervalMs)
    : Server(server), SeekCount(std::max(seekCount, 1)),
      IntervalMs(std::max<int64_t>(intervalMs, 1)) {
  Server.Reply("games", BusyGamesListing(gameCount));
  Server.Reply("$games", BusyGamesListing(gameCount));
  Thread = std::thread(&TBusyLobby::Loop, this);
}

TBusyLobby::~TBusyLobby() {
  Stopping = true;
  Thread.join();
}

int64_t TBusyLobby::LinesSent() const {
  std::lock_guard<std::mutex> guard(Mutex);
  return Sent;
}

int TBusyLobby::GamesRequests() const {
  std::lock_guard<std::mutex> guard(Mutex);
  return Requests;
}

void TBusyLobby::ReadCommands() {
  const int connections = Server.Connections();
  const std::vector<TReceivedLine> received = Server.Received();
  std::lock_guard<std::mutex> guard(Mutex);
  if (connections != ConnectionsSeen) {
    ConnectionsSeen = connections;
    // A new connection stops the stream and makes the next request resend the full burst. Sent and
    // Step keep counting.
    Streaming = FirstSent = false;
  }
  for (; CommandsSeen < received.size(); ++CommandsSeen) {
    const std::string &text = received[CommandsSeen].Text;
    if (text == "games" || text == "$games") {
      ++Requests;
      Streaming = true;
    }
  }
}

void TBusyLobby::Loop() {
  while (!Stopping) {
    ReadCommands();
    std::string due;
    const int64_t now = TickMs();
    {
      std::lock_guard<std::mutex> guard(Mutex);
      if (Streaming && !FirstSent) {
        FirstSent = true;
        // The full set of seeks goes out as one write, and each seek counts as a line sent.
        for (int index = 1; index <= SeekCount; ++index)
          due += "\n\r" + BusySeekLine(index, 0);
        due += "\n\rfics% ";
        Sent += SeekCount;
        DueMs = now + IntervalMs;
      } else if (Streaming && DueMs <= now) {
        // Even steps withdraw a seek and odd steps send it again. With 500 seeks, steps 0 and 1
        // handle seek 1 in variant 1. Step 1000 returns to seek 1, and step 1001 sends it in
        // variant 2.
        const int index = int(Step / 2 % SeekCount) + 1;
        due = "\n\r" + (Step % 2 == 0 ? "<sr> " + std::to_string(index)
                                      : BusySeekLine(index, int(Step / 2 / SeekCount) + 1)) +
              "\n\rfics% ";
        ++Step;
        ++Sent;
        DueMs = std::max(DueMs + IntervalMs, now);
      }
    }
    if (!due.empty())
      Server.SendRaw(due);
    // Polls every 2 ms, so lines leave within a couple of milliseconds of their due time.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

} // namespace fakefics
