/*
 * Step drives a scripted session check. Its first call opens the log and connects. It then waits
 * up to TimeoutMs to be online and, counted from the login, sends one script command every 1500 ms
 * with %s replaced by the handle. It prints the board's FEN once step 5 has sent "Nf3", and after
 * step 7 prints the summary and returns false. NextDeadlineMs follows the same schedule so the
 * main loop wakes on time.
 */
#include "program/selftest.h"

#include "base/clock.h"
#include "base/text.h"
#include "chess/fen.h"

#include <cstdlib>
#include <string_view>

std::string SelfTestCommand(int step) {
  // Index 0 stands for the login and 7 is out of range, so steps 0 and 7 send nothing.
  static constexpr std::string_view Script[] = {"",   "tell %s hello", "examine",  "e4",
                                                "e5", "Nf3",           "unexamine"};
  if (step < 0 || step >= int(std::size(Script)))
    return {};
  return std::string(Script[step]);
}

int64_t SelfTestTimeoutMs() {
  // An unreadable, zero or negative value keeps the 20000 ms default.
  if (const char *text = std::getenv(SelfTestTimeoutVariable)) {
    if (const int64_t value = ToInt64(text, 0); value > 0)
      return value;
  }
  return 20000;
}

namespace {

std::string WithHandle(const std::string &command, const std::string &handle) {
  std::string text = command;
  // Only the first %s is replaced.
  if (const size_t at = text.find("%s"); at != std::string::npos)
    text.replace(at, 2, handle);
  return text;
}

} // namespace

TSelfTest::TSelfTest(TAppCore &core, std::function<void(const std::string &line)> print,
                     std::function<const TBoardModel &()> shownBoard)
    : Core(core), Print(std::move(print)), ShownBoard(std::move(shownBoard)),
      LogPath(SiblingFile(core.ProgramFile(), "_selftest.log")), TimeoutMs(SelfTestTimeoutMs()) {}

void TSelfTest::SetTabCounts(int32_t gameTabs, int32_t chatTabs) {
  GameTabs = gameTabs;
  ChatTabs = chatTabs;
}

bool TSelfTest::Step() {
  const int64_t now = TickMs();
  TIcsSession &session = Core.Session();
  if (!Started) {
    Started = true;
    Start = now;
    session.SetLogFile(LogPath);
    Core.DoConnect();
    return true;
  }
  if (session.State != ssOnline)
    return now - Start <= TimeoutMs;
  if (!LoggedIn) {
    LoggedIn = true;
    LoginTime = now;
  }
  // This counts whole 1500 ms periods since login. At 3200 ms it is 2, and the steps still owed go
  // out one per Step.
  const int64_t due = (now - LoginTime) / 1500;
  if (Done < due && Done < 7) {
    ++Done;
    const std::string command = SelfTestCommand(Done);
    if (!command.empty())
      session.SendFromChat(&session.Console(), WithHandle(command, session.ServerHandle));
    if (Done == 5 && Print)
      Print("board: " + PositionToFen((ShownBoard ? ShownBoard() : Core.ShownModel()).Game.Pos));
    return true;
  }
  // Step 7 is due 10500 ms after login; the summary comes on the following Step.
  if (Done == 7) {
    if (Print)
      Print("games " + std::to_string(session.Games.size()) + ", chats " +
            std::to_string(session.Chats.size()) + ", tabs " + std::to_string(GameTabs) + "/" +
            std::to_string(ChatTabs));
    Finished = true;
    return false;
  }
  return true;
}

int64_t TSelfTest::NextDeadlineMs() const {
  const int64_t now = TickMs();
  if (!Started)
    return now;
  // The extra 1 ms makes the wake land where now - Start exceeds TimeoutMs.
  if (Core.Session().State != ssOnline)
    return Start + TimeoutMs + 1;
  if (!LoggedIn || Done >= 7)
    return now;
  return LoginTime + int64_t(Done + 1) * 1500;
}
