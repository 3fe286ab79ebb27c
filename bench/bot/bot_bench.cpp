// The engine player's own reaction time, without the engine's thinking: a
// session logged in to the fake server and a scripted engine that answers at
// once. Each tick is the window's: the session's Poll, then the bot's.
//   board line in the connection's queue -> "go ..." written to the engine
//   "bestmove" readable from the engine -> the move written to the socket
// Reported per tick of work as median and 99th percentile; the time a line
// waits for the next 10 ms tick comes on top.

#include "bot/bot.h"
#include "demo/fakefics.h"
#include "script_engine.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct TBench {
  fakefics::TFakeFicsServer Server;
  TIcsSession Session;
  TIcsBot Bot{Session};
  std::shared_ptr<fakeengine::TScript> Script = std::make_shared<fakeengine::TScript>();
  Clock::time_point GoWritten;
  bool Ready = false;

  TBench() {
    Server.ScriptLogin("OstrelBot", "secret");
    Session.Address.Host = "127.0.0.1";
    Session.Address.Port = Server.Port();
    Session.Address.Login = "OstrelBot";
    Session.Address.Password = "secret";
    Session.OnEvent = [this](const TIcsEvent &event) { Bot.OnServerEvent(event); };
    Session.OnGameUpdate = [this](TIcsGame &game) { Bot.OnGameUpdate(game); };
    Session.OnGameEnded = [this](TIcsGame &game) { Bot.OnGameEnd(game); };
    Session.ConnectNow();
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Session.State != ssOnline && Clock::now() < deadline) {
      Session.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Script->Reply = [this](fakeengine::TScript &script, const std::string &line) {
      if (line == "uci")
        script.Output.push_back("id name Bench\nuciok\n");
      else if (line == "isready")
        script.Output.push_back("readyok\n");
      else if (line.rfind("go ", 0) == 0)
        GoWritten = Clock::now();
    };
    Bot.EngineHost().SetStreamFactory([this](const std::string &, std::string &) {
      return std::make_unique<fakeengine::TScriptStream>(Script);
    });
    TBotSettings settings = Bot.Settings();
    settings.EnginePath = Bot.EngineHost().ProgramFile();
    settings.Kibitz = TKibitz::Nothing;
    Bot.SetSettings(settings);
    Ready = Session.State == ssOnline && Bot.Activate();
  }

  void Tick() {
    Session.Poll();
    Bot.Poll();
  }
};

std::string BoardLine(int gameNo) {
  fakefics::TBoardLine line;
  line.GameNo = gameNo;
  line.White = "OstrelBot";
  line.Black = "Opponent";
  line.Relation = 1;
  line.WhiteMs = line.BlackMs = 60000;
  line.ClockTicking = true;
  return line.ToLine();
}

void Report(benchmark::State &state, std::vector<double> &samples) {
  if (samples.empty())
    return;
  std::sort(samples.begin(), samples.end());
  state.counters["median_us"] = samples[samples.size() / 2];
  state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

double MicrosecondsSince(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::micro>(end - start).count();
}

// One cycle: a new game in which it is the user's move, the engine's answer,
// and the game's end; only the two reactions are timed.
void BM_BotReaction(benchmark::State &state, bool toEngine) {
  TBench bench;
  if (!bench.Ready) {
    state.SkipWithError("no session or engine");
    return;
  }
  std::vector<double> samples;
  int gameNo = 1;
  for (auto _ : state) {
    gameNo = gameNo % 500 + 1;
    const auto queued = Clock::now();
    bench.Session.Net.PushItem(nkLine, BoardLine(gameNo));
    bench.Tick();
    const double boardToGo = MicrosecondsSince(queued, bench.GoWritten);

    bench.Script->Output.push_back("bestmove e2e4\n");
    const auto answered = Clock::now();
    bench.Bot.Poll();
    const double bestmoveToSocket = MicrosecondsSince(answered, Clock::now());

    const double sample = toEngine ? boardToGo : bestmoveToSocket;
    samples.push_back(sample);
    state.SetIterationTime(sample / 1e6);

    bench.Session.Net.PushItem(nkLine, "{Game " + std::to_string(gameNo) +
                                           " (OstrelBot vs. Opponent) Opponent resigns} 1-0");
    bench.Tick();
    if (TIcsGame *game = bench.Session.FindGame(gameNo))
      bench.Session.CloseGame(game);
  }
  Report(state, samples);
}
BENCHMARK_CAPTURE(BM_BotReaction, BoardLineToGo, true)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BotReaction, BestmoveToSocket, false)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
