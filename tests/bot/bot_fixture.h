#pragma once
// The engine player on a real session logged in to the fake server, with a
// scripted engine whose side the test plays. The test also plays the server:
// it keeps the game record and sends the board lines.

#include "base/clock.h"
#include "bot/bot.h"
#include "botsettings.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "demo/boardline.h"
#include "demo/fakefics.h"
#include "legalmove.h"
#include "script_engine.h"
#include "wait.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bottest {

using fakeengine::TScript;
using fakeengine::TScriptStream;

const std::string UserHandle = "OstrelBot";

// The options a typical engine announces, in its order.
inline const char *TypicalOptions = "id name Engine8\n"
                                    "option name Hash type spin default 16 min 1 max 1024\n"
                                    "option name Threads type spin default 1 min 1 max 64\n"
                                    "option name Ponder type check default false\n"
                                    "option name MultiPV type spin default 1 min 1 max 500\n"
                                    "option name Style type combo default Normal var Solid var "
                                    "Normal var Risky\n"
                                    "option name Clear Hash type button\n"
                                    "option name Contempt type spin default 0 min -100 max 100\n"
                                    "uciok\n";

// One game as the server keeps it.
struct TServerGame {
  TGame Record;
  int GameNo = 7;
  TSide UserSide = TSide::White;
  std::string Opponent = "Opponent";
  int InitialMinutes = 1;
  int IncrementSeconds = 0;
  int64_t WhiteMs = 60000;
  int64_t BlackMs = 60000;
  bool Ticking = true;
  TMove LastMove;

  TServerGame() { NewGame(Record, StandardFen); }

  // The board line after LastMove, or the game's first line when `moved` is false.
  fakefics::TBoardLine Line(bool moved, int64_t takenMs) const {
    sparring::TBoardPlayers players;
    players.GameNo = GameNo;
    players.White = UserSide == TSide::White ? UserHandle : Opponent;
    players.Black = UserSide == TSide::Black ? UserHandle : Opponent;
    players.ViewerSide = UserSide;
    players.Minutes = InitialMinutes;
    players.Increment = IncrementSeconds;
    fakefics::TBoardLine line = sparring::BoardLineOf(Record, moved ? &LastMove : nullptr, players,
                                                      WhiteMs, BlackMs, takenMs);
    line.ClockTicking = Ticking;
    return line;
  }
};

class BotFixture : public ::testing::Test, public TBotListener {
protected:
  void SetUp() override {
    // The session logs in on the same clock the test later advances, so no
    // time stamp taken during the login comes from the machine's uptime.
    if (ManualTime)
      SetClockSource(&Clock);
    Server.ScriptLogin(UserHandle, "secret");
    Session.Address.Host = "127.0.0.1";
    Session.Address.Port = Server.Port();
    Session.Address.Login = UserHandle;
    Session.Address.Password = "secret";
    Session.OnEvent = [this](const TIcsEvent &event) { Bot.OnServerEvent(event); };
    Session.OnGameUpdate = [this](TIcsGame &game) { Bot.OnGameUpdate(game); };
    Session.OnGameEnded = [this](TIcsGame &game) { Bot.OnGameEnd(game); };
    Session.OnHistoryAdded = [this](TIcsGame &game, int plies) { Bot.OnHistoryAdded(game, plies); };
    Session.ConnectNow();
    ASSERT_TRUE(PumpUntil([this] { return Session.State == ssOnline; }));
    DrainCommands();

    ChangeBotSettings(Bot, [&](TBotSettings &settings) {
      settings.EnginePath = Bot.EngineHost().ProgramFile(); // any file that exists
      settings.Kibitz = TKibitz::Kibitz;
    });
    Bot.SetListener(this);
    Bot.EngineHost().SetStreamFactory([this](const std::string &, std::string &) {
      return std::make_unique<TScriptStream>(Script);
    });
    Script->Reply = [this](TScript &script, const std::string &line) {
      if (line == "uci" && AnswerUci)
        script.Output.push_back(UciAnswer);
      else if (line == "isready" && AnswerReady)
        script.Output.push_back("readyok\n");
    };
  }

  void TearDown() override { SetClockSource(nullptr); }

  // The owner's side: what the bot tells, and the challengers' records it asks for.
  void OnStatus(const std::string &text, bool alert) override {
    Statuses.emplace_back(text, alert);
  }
  void OnOutput(const std::string &text, const std::string &) override {
    Outputs.push_back(text);
    if (OutputSeen)
      OutputSeen(text);
  }
  TOpponentHistory OpponentHistory(const std::string &handle) override {
    return History ? History(handle) : TOpponentHistory{};
  }

  // Both sides of the program, as the window's tick drives them.
  void Pump() {
    Session.Poll();
    Bot.Poll();
  }

  template <typename TCondition> bool PumpUntil(TCondition condition, int64_t timeoutMs = 5000) {
    return testsupport::WaitUntil(
        condition, [this] { Pump(); }, timeoutMs);
  }

  // The next command the server receives, pumping the program meanwhile;
  // empty after 20 s without one.
  std::string NextCommand() {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text.empty() && std::chrono::steady_clock::now() < deadline) {
      Pump();
      if (auto line = Server.NextLine(5))
        text = line->Text;
    }
    return text;
  }

  // The legal move of pos whose server form is text; no move when none is.
  static TMove ServerMove(const TPosition &pos, const std::string &text) {
    return LegalMoveWritten(pos, text, MoveToServer);
  }

  // The commands the server received since the last call: a marker command
  // sent last shows that nothing is still on its way.
  std::vector<std::string> DrainCommands() {
    const std::string marker = "mark " + std::to_string(++Marks);
    Session.SendCommand(marker, false);
    std::vector<std::string> lines;
    // Lines are paced by the server's prompts, which only a poll reads.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      Pump();
      auto line = Server.NextLine(2);
      if (!line)
        continue;
      if (line->Text == marker)
        return lines;
      lines.push_back(line->Text);
    }
    ADD_FAILURE() << "the marker did not arrive";
    return lines;
  }

  // What the engine was sent since the last call, line by line.
  std::vector<std::string> EngineLines() {
    std::vector<std::string> lines;
    std::istringstream text(Script->Received.substr(EngineSeen));
    EngineSeen = Script->Received.size();
    for (std::string line; std::getline(text, line);)
      lines.push_back(line);
    return lines;
  }

  void EngineSays(const std::string &text) {
    Script->Output.push_back(text + "\n");
    Pump();
  }

  bool Activate() {
    const bool active = Bot.Activate();
    EngineLines();
    return active;
  }

  // The server's board line after the move in SAN ("" for the first line),
  // given to the session until its game shows the same position.
  void Board(const std::string &san = "", int64_t takenMs = 0) {
    if (!san.empty()) {
      TMove move;
      ASSERT_TRUE(ParseMove(Served.Record.Pos, san, move)) << san;
      Served.LastMove = move;
      PlayMove(Served.Record, move);
    }
    ASSERT_TRUE(Server.SendLine(Served.Line(!san.empty(), takenMs).ToLine()));
    const std::string key = PositionKey(Served.Record.Pos);
    ASSERT_TRUE(PumpUntil([&] {
      TIcsGame *game = Session.FindGame(Served.GameNo);
      return game && PositionKey(game->Game.Pos) == key;
    })) << san;
  }

  TIcsGame &Game() { return *Session.FindGame(Served.GameNo); }

  // The line, then a line of our own that shows the session has read it.
  void ServerSays(const std::string &line) {
    const std::string sync = "sync " + std::to_string(++Syncs);
    ASSERT_TRUE(Server.SendLine(line));
    ASSERT_TRUE(Server.SendLine(sync));
    // Notes of the bot may follow the sync line in the same pass.
    ASSERT_TRUE(PumpUntil([&] { return ConsoleHas(sync); })) << line;
  }

  bool ConsoleHas(const std::string &text) {
    const auto &lines = Session.Console().Lines;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const TChatLine &line) { return line.Text == text; });
  }

  std::string LastStatus() const { return Statuses.empty() ? "" : Statuses.back().first; }

  fakefics::TFakeFicsServer Server;
  TIcsSession Session;
  TIcsBot Bot{Session};
  std::shared_ptr<TScript> Script = std::make_shared<TScript>();
  bool AnswerUci = true;
  bool AnswerReady = true;
  std::string UciAnswer = TypicalOptions;
  TServerGame Served;
  TManualClock Clock{5'000'000};
  bool ManualTime = true; // false: real engines need real time
  std::vector<std::pair<std::string, bool>> Statuses;
  std::vector<std::string> Outputs;
  std::function<void(const std::string &text)> OutputSeen;
  std::function<TOpponentHistory(const std::string &handle)> History;
  size_t EngineSeen = 0;
  int Marks = 0;
  int Syncs = 0;
};

} // namespace bottest
