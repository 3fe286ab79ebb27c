#pragma once
// Keeps the engine of an unattended account honest: how many restarts are
// left, whether the running search has gone quiet or is about to cost the
// game on time, and which game has waited too long for a search to start.
// It only keeps time and counts; the engine player acts on its verdicts.

#include <cstdint>
#include <deque>
#include <map>
#include <string>

class TEngineSupervisor {
public:
  static constexpr int MaxRestarts = 3;
  static constexpr int64_t RestartWindowMs = 600'000;
  static constexpr int64_t MinSilenceMs = 1500;
  static constexpr int64_t MaxSilenceMs = 5000;
  static constexpr int64_t SilencePercent = 2;
  static constexpr int64_t StopGraceMs = 500;
  static constexpr int64_t MinFloorMs = 1000;
  static constexpr int64_t FloorPercent = 3;
  static constexpr int64_t WatchdogMs = 2000;

  // Takes one restart from the budget; false when MaxRestarts were taken in
  // the last RestartWindowMs.
  bool TakeRestart(int64_t now);
  // Restarts taken within the window, the one just taken included.
  int RestartsInWindow() const { return static_cast<int>(Restarts.size()); }

  // How long a search may go quiet before it is taken for hung: the larger
  // of MinSilenceMs and SilencePercent of the game's base time, at most
  // MaxSilenceMs. A negative base time stands for a game without a running
  // clock, which has none to lose: MaxSilenceMs.
  static int64_t SilenceMs(int64_t baseMs);
  // The clock the search may spend down to: the larger of MinFloorMs and
  // FloorPercent of the game's base time.
  static int64_t FloorMs(int64_t baseMs);
  // A search ("go", or a ponder hit) began with ownClockMs left to the side
  // that moves; baseMs as for SilenceMs.
  void SearchStarted(int64_t now, int64_t ownClockMs, int64_t baseMs);
  void EngineSpoke(int64_t now);
  void SearchEnded();

  enum TVerdict { vdFine, vdStop, vdKill };
  // vdStop once when the search went quiet or reached the floor; vdKill
  // once when "stop" got no answer within StopGraceMs.
  TVerdict CheckSearch(int64_t now);

  // For each game the account is to move in, every tick: served is true
  // while a search or a book move for this position is under way. True once
  // the game has waited WatchdogMs unserved in one position.
  bool WatchdogDue(int32_t serial, const std::string &fen, bool served, int64_t now);
  // The game is no longer to move, or gone.
  void Forget(int32_t serial) { Waiting.erase(serial); }

  // The next time CheckSearch or WatchdogDue has something to say; -1: none.
  int64_t NextDeadlineMs() const;

private:
  std::deque<int64_t> Restarts; // within the window, oldest first

  bool SearchOn = false;
  int64_t LastSign = 0; // the search's start or the engine's last line
  int64_t Silence = MaxSilenceMs;
  int64_t FloorTick = 0; // when the search must be stopped at the latest
  int64_t StopSent = -1; // -1: no "stop" sent by the watch

  struct TWait {
    std::string Fen;
    int64_t Since = 0;
    bool Served = false;
  };
  std::map<int32_t, TWait> Waiting;
};
