#pragma once
// The scripted check of the program against a server: connect with the
// settings' login, then one command every 1.5 s after the login, the board
// line when "Nf3" goes out, and the summary line. Driven by the main tick.

#include "program/appcore.h"

#include <cstdint>
#include <functional>
#include <string>

// The script by step (1 to 6); empty for the steps without a command.
std::string SelfTestCommand(int step);

// Names the variable that shortens the 20 s login limit (tests only).
inline constexpr const char *SelfTestTimeoutVariable = "OSTREL_SELFTEST_TIMEOUT_MS";
// 20000, or the variable's value when it is a positive number.
int64_t SelfTestTimeoutMs();

class TSelfTest {
public:
  // print takes each line for the standard output; shownBoard gives the
  // position the board shows for the board line (the core's shown model when
  // empty). The server's lines go to <program>_selftest.log.
  TSelfTest(TAppCore &core, std::function<void(const std::string &line)> print,
            std::function<const TBoardModel &()> shownBoard = {});

  // One tick; false once the program is to close.
  bool Step();
  // The TickMs() time of the next step, or of the login time-out.
  int64_t NextDeadlineMs() const;
  // The front's game and chat tabs, for the summary line.
  void SetTabCounts(int32_t gameTabs, int32_t chatTabs);
  // The summary line was printed.
  bool Passed() const { return Finished; }

private:
  TAppCore &Core;
  std::function<void(const std::string &line)> Print;
  std::function<const TBoardModel &()> ShownBoard;
  std::string LogPath;
  int64_t TimeoutMs;
  int32_t GameTabs = 0;
  int32_t ChatTabs = 0;
  bool Started = false;
  bool LoggedIn = false;
  bool Finished = false;
  int64_t Start = 0;
  int64_t LoginTime = 0;
  int32_t Done = 0;
};
