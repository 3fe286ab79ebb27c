// The engine object over a scripted byte stream: line cutting, handshakes,
// stop, options and the log, with the clock advanced instead of waited on.

#include "base/clock.h"
#include "engine/uciengine.h"
#include "script_engine.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using ::testing::HasSubstr;

using fakeengine::TScript;
using fakeengine::TScriptStream;

// Each test drives a TEngine over a TScriptStream in place of a process; the fixture's manual
// clock supplies TickMs, so timeouts pass without real waiting.
class EngineObject : public ::testing::Test {
protected:
  // The script is shared between the factory lambda and the test, so the test can queue engine
  // output and inspect what the engine sent; the path only sets the engine's name and the log's
  // start line.
  std::shared_ptr<TScript> StartScripted(TEngine &engine, const std::string &path = "/x/fake.exe") {
    auto script = std::make_shared<TScript>();
    // The factory ignores the path and leaves the error text alone, so every Start on this engine
    // opens the same script.
    engine.SetStreamFactory([script](const std::string &, std::string &) {
      return std::make_unique<TScriptStream>(script);
    });
    EXPECT_TRUE(engine.Start(path));
    return script;
  }
  // A log of this test's own, empty: the log appends to what it finds.
  std::string LogPath() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = (std::filesystem::temp_directory_path() /
                              (std::string("ostrel_uci_") + info->name() + ".log"))
                                 .string();
    std::filesystem::remove(path);
    // The ".old" file is where a log that has grown past its limit is moved, so it is cleared as
    // well.
    std::filesystem::remove(path + ".old");
    return path;
  }
  static std::string ReadFile(const std::string &path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // The clock starts at 50'000, yet the expected logs begin at time 0, so logged times do not show
  // this raw value.
  TManualClock Clock{50'000};
  TScopedClock Scope{Clock};
};

// One Poll, then every complete line cut so far; a trailing partial line stays inside the engine
// for a later call.
std::vector<std::string> DrainLines(TEngine &engine) {
  std::vector<std::string> lines;
  std::string line;
  engine.Poll();
  while (engine.ReadLine(line))
    lines.push_back(line);
  return lines;
}

TEST_F(EngineObject, CutsLinesAcrossChunksWithoutLineEndOrTrailingBlanks) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  } cases[] = {
      {{"uciok\n"}, {"uciok"}},
      {{"id na", "me X\r", "\nuciok\r\n"}, {"id name X", "uciok"}},
      {{"a \t\r\r\n", "\n", "  b\n"}, {"a", "", "  b"}},
      {{"info dep", "th 3", "\n"}, {"info depth 3"}},
      {{"x\ny\nz"}, {"x", "y"}},
  };
  // The cases show that a CR LF split across chunks ends one line, that trailing spaces, tabs and
  // CRs are stripped, that leading blanks are kept, that a bare line feed yields an empty line,
  // and that "z" with no line feed is never handed out.
  for (const Case &c : cases) {
    TEngine engine;
    auto script = StartScripted(engine);
    std::vector<std::string> lines;
    for (const std::string &chunk : c.chunks) {
      script->Output.push_back(chunk);
      for (const std::string &line : DrainLines(engine))
        lines.push_back(line);
    }
    // The first chunk identifies the failing case in the message.
    EXPECT_EQ(lines, c.lines) << c.chunks.front();
  }
}

TEST_F(EngineObject, KeepsPartialLineUntilItsLineFeedArrives) {
  TEngine engine;
  auto script = StartScripted(engine);
  script->Output = {"bestmove e2e4\ninfo depth 7"};
  EXPECT_EQ(DrainLines(engine), std::vector<std::string>{"bestmove e2e4"});
  // "info depth 7" has no line feed yet, so a second drain returns nothing until the rest arrives.
  EXPECT_TRUE(DrainLines(engine).empty());
  script->Output = {" nodes 5\r\n"};
  EXPECT_EQ(DrainLines(engine), std::vector<std::string>{"info depth 7 nodes 5"});
}

TEST_F(EngineObject, HandsOutAnEndlessLineInPieces) {
  TEngine engine;
  auto script = StartScripted(engine);
  // The first drain yields only a piece of exactly MaxLineBytes; the next yields the ten leftover
  // x's joined with "y", then "next".
  script->Output = {std::string(TEngine::MaxLineBytes + 10, 'x'), "y\nnext\n"};
  std::vector<std::string> lines = DrainLines(engine);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), TEngine::MaxLineBytes);
  lines = DrainLines(engine);
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(10, 'x') + "y", "next"}));
}

TEST_F(EngineObject, UciHandshakeCollectsNameAndOptions) {
  TEngine engine;
  // The name drops the directory and the extension: "/opt/engines/sf-dev.bin" gives "sf-dev".
  auto script = StartScripted(engine, "/opt/engines/sf-dev.bin");
  EXPECT_EQ(engine.Name(), "sf-dev");
  // The reply rejects "option name junk" for lacking a type, skips the info line, still recognises
  // "uciok" surrounded by blanks, and does not collect the "Late" option sent after uciok, which
  // leaves two options.
  script->Reply = [](TScript &s, const std::string &line) {
    if (line == "uci")
      s.Output = {"id name  Fish 9 \r\nid author A\noption name Hash type spin default 16 ",
                  "min 1 max 64\noption name junk\noption name Clear Hash type button\n"
                  "info string loading\n",
                  "  uciok \n", "option name Late type check default true\n"};
  };
  ASSERT_TRUE(engine.WaitUciOk(10'000));
  // The script received exactly "uci\n", so WaitUciOk sends uci once.
  EXPECT_EQ(script->Received, "uci\n");
  // The "id name" value is trimmed: "  Fish 9 " becomes "Fish 9".
  EXPECT_EQ(engine.Name(), "Fish 9");
  ASSERT_EQ(engine.OptionCount(), 2);
  EXPECT_EQ(engine.GetOption(0).Name, "Hash");
  EXPECT_EQ(engine.GetOption(0).Max, 64);
  EXPECT_EQ(engine.GetOption(1).Kind, otButton);
}

// Lines that only resemble the awaited ones, "readyok?" and "uciokk", must not end either wait;
// each gives up after 10'000 ms of clock time, overshooting by under 100 ms, and leaves the engine
// running.
TEST_F(EngineObject, HandshakesGiveUpAtTheirTimeOut) {
  for (bool ready : {false, true}) {
    TEngine engine;
    auto script = StartScripted(engine);
    script->Reply = [](TScript &s, const std::string &) {
      s.Output = {"info depth 1\n", "bestmove e2e4\n", "readyok?\n", "uciokk\n"};
    };
    const int64_t before = TickMs();
    EXPECT_FALSE(ready ? engine.WaitReady(10'000) : engine.WaitUciOk(10'000));
    EXPECT_GE(TickMs() - before, 10'000);
    EXPECT_LT(TickMs() - before, 10'100);
    EXPECT_TRUE(engine.Running());
  }
}

// When the script marks itself not alive, both waits return false within 100 ms instead of running
// out the whole timeout.
TEST_F(EngineObject, HandshakesEndAtOnceWhenTheEngineExits) {
  for (bool ready : {false, true}) {
    TEngine engine;
    auto script = StartScripted(engine);
    script->Reply = [](TScript &s, const std::string &) {
      s.Output = {"id name Gone\n"};
      s.Alive = false;
    };
    const int64_t before = TickMs();
    EXPECT_FALSE(ready ? engine.WaitReady(10'000) : engine.WaitUciOk(10'000));
    EXPECT_LT(TickMs() - before, 100);
  }
}

// Search output queued ahead of readyok is discarded by WaitReady, so nothing is left to read
// afterwards, and "readyok" followed by blanks still counts.
TEST_F(EngineObject, WaitReadyDropsSearchOutputUntilReadyok) {
  TEngine engine;
  auto script = StartScripted(engine);
  script->Reply = [](TScript &s, const std::string &line) {
    if (line == "isready")
      s.Output = {"info depth 3\nbestmove e2e4\n", "readyok \t\r\n"};
  };
  EXPECT_TRUE(engine.WaitReady(1000));
  EXPECT_EQ(script->Received, "isready\n");
  EXPECT_TRUE(DrainLines(engine).empty());
}

// Stop always sends quit; an engine that ignores it is killed exactly once, between QuitGraceMs
// and QuitGraceMs + 20 ms after Stop. Once stopped, Send writes nothing more, and output still
// waiting unread ("last words") never reaches the log.
TEST_F(EngineObject, StopSendsQuitAndKillsAnEngineThatIgnoresIt) {
  for (bool ignores : {false, true}) {
    SCOPED_TRACE(ignores ? "ignores quit" : "obeys quit");
    const std::string log = LogPath();
    {
      TEngine engine(log);
      auto script = StartScripted(engine);
      script->IgnoresQuit = ignores;
      script->Output = {"last words\n"};
      const int64_t before = TickMs();
      engine.Stop();
      EXPECT_FALSE(engine.Running());
      EXPECT_EQ(script->Received, "quit\n");
      EXPECT_EQ(script->Kills, ignores ? 1 : 0);
      if (ignores) {
        EXPECT_GE(TickMs() - before, TEngine::QuitGraceMs);
        EXPECT_LT(TickMs() - before, TEngine::QuitGraceMs + 20);
      }
      engine.Send("isready");
      EXPECT_EQ(script->Received, "quit\n");
    }
    const std::string text = ReadFile(log);
    EXPECT_THAT(text, HasSubstr("> quit\n"));
    EXPECT_EQ(text.find("last words"), std::string::npos);
    EXPECT_EQ(text.find("engine killed") != std::string::npos, ignores);
  }
}

// Times are traced as follows: after Advance(42) "uci" is stamped 42, and after
// Advance(12'345'678) everything is stamped 42 + 12'345'678 = 12345720, whose eight digits fill
// the time column.
TEST_F(EngineObject, LogHoldsTheConversationWithTimesAndMarks) {
  const std::string log = LogPath();
  {
    TEngine engine(log);
    auto script = StartScripted(engine, "/e/fish");
    Clock.Advance(42);
    engine.Send("uci");
    script->Output = {"uciok\n"};
    Clock.Advance(12'345'678);
    DrainLines(engine);
    engine.Stop();
  }
  EXPECT_EQ(ReadFile(log), "       0 # start /e/fish\n"
                           "      42 > uci\n"
                           "12345720 < uciok\n"
                           "12345720 > quit\n"
                           "12345720 # stop\n");
}

// Starting again while an engine runs first logs that engine's quit and stop, then the new start,
// all in one file.
TEST_F(EngineObject, LogKeepsTheEndedEngineConversationAcrossRestarts) {
  const std::string log = LogPath();
  TEngine engine(log);
  auto crashed = StartScripted(engine, "/e/first");
  engine.Send("go infinite");
  crashed->Output = {"info depth 3\n"};
  DrainLines(engine);
  StartScripted(engine, "/e/first");
  engine.Stop();
  EXPECT_EQ(ReadFile(log), "       0 # start /e/first\n"
                           "       0 > go infinite\n"
                           "       0 < info depth 3\n"
                           "       0 > quit\n"
                           "       0 # stop\n"
                           "       0 # start /e/first\n"
                           "       0 > quit\n"
                           "       0 # stop\n");
}

// A log already past MaxBytes when the engine opens it is moved aside to ".old" at its full size,
// and a fresh log starts with this conversation.
TEST_F(EngineObject, LogGrownPastItsLimitIsSetAsideOnce) {
  const std::string log = LogPath();
  { std::ofstream(log) << "old conversation\n"; }
  std::filesystem::resize_file(log, TUciLog::MaxBytes + 1); // sparse: costs no disk
  TEngine engine(log);
  StartScripted(engine, "/e/fish");
  engine.Stop();
  EXPECT_EQ(ReadFile(log), "       0 # start /e/fish\n"
                           "       0 > quit\n"
                           "       0 # stop\n");
  EXPECT_EQ(std::filesystem::file_size(log + ".old"), TUciLog::MaxBytes + 1);
  std::filesystem::remove(log + ".old");
}

// When the factory returns null, Start fails and the factory's error text is logged; Send and Poll
// on the engine that never started log nothing, but Stop still logs "# stop".
TEST_F(EngineObject, StartFailureIsLoggedWithTheReason) {
  const std::string log = LogPath();
  TEngine engine(log);
  engine.SetStreamFactory([](const std::string &, std::string &error) {
    error = "Permission denied";
    return nullptr;
  });
  EXPECT_FALSE(engine.Start("/e/locked"));
  EXPECT_FALSE(engine.Running());
  engine.Send("uci");
  engine.Poll();
  engine.Stop();
  EXPECT_EQ(ReadFile(log), "       0 # start /e/locked\n"
                           "       0 # cannot start: Permission denied\n"
                           "       0 # stop\n");
}

// The first script ignores quit, so starting the second engine sends it quit, kills it once, and
// then runs the new engine under the new path's name.
TEST_F(EngineObject, StartingAgainStopsTheRunningEngineFirst) {
  TEngine engine;
  auto first = StartScripted(engine);
  first->IgnoresQuit = true;
  auto second = StartScripted(engine, "/e/second");
  EXPECT_EQ(first->Received, "quit\n");
  EXPECT_EQ(first->Kills, 1);
  EXPECT_TRUE(engine.Running());
  EXPECT_EQ(engine.Name(), "second");
}

TEST_F(EngineObject, LogThatCannotBeWrittenIsDroppedSilently) {
  // Writes to "/dev/full" fail and the second path cannot be opened; in both cases the engine
  // still works.
  for (const char *log : {"/dev/full", "/nonexistent-folder/x.log"}) {
    TEngine engine(log);
    auto script = StartScripted(engine);
    script->Reply = [](TScript &s, const std::string &) { s.Output = {"readyok\n"}; };
    EXPECT_TRUE(engine.WaitReady(1000)) << log;
    engine.Stop();
  }
}

// Line feeds and CRs inside a value become spaces, so "a\nquit\r" stays inside one setoption
// command ("a quit ") and cannot send a separate quit.
TEST_F(EngineObject, SendKeepsOneCommandOnOneLine) {
  TEngine engine;
  auto script = StartScripted(engine);
  engine.SetOption("Book File", "a\nquit\r");
  EXPECT_EQ(script->Received, "setoption name Book File value a quit \n");
  EXPECT_TRUE(engine.Running());
}

TEST_F(EngineObject, OptionsAreFoundIgnoringCaseAndSetByIndex) {
  TEngine engine;
  auto script = StartScripted(engine);
  script->Reply = [](TScript &s, const std::string &line) {
    if (line == "uci")
      s.Output = {"option name Hash type spin default 16 min 1 max 64\n"
                  "option name Clear Hash type button\nuciok\n"};
  };
  ASSERT_TRUE(engine.WaitUciOk(1000));
  // Cleared so that only the setoption commands below are compared.
  script->Received.clear();

  // FindOption needs the whole name, ignoring case only; a prefix such as "Clear" gives -1.
  EXPECT_EQ(engine.FindOption("hash"), 0);
  EXPECT_EQ(engine.FindOption("CLEAR HASH"), 1);
  EXPECT_EQ(engine.FindOption("Clear"), -1);
  EXPECT_TRUE(engine.HasOption("HASH"));
  EXPECT_FALSE(engine.HasOption("Threads"));

  engine.SetOptionValue(0, "32");
  engine.PressButton(1);
  // SetOption by name sends the command even for an option the engine never reported.
  engine.SetOption("Threads", "2");
  // Indices that are out of range send nothing, and GetOption returns an option with an empty name
  // for them.
  for (int bad : {-1, 2, 1000}) {
    engine.SetOptionValue(bad, "1");
    engine.PressButton(bad);
    EXPECT_EQ(engine.GetOption(bad).Name, "");
  }
  EXPECT_EQ(script->Received, "setoption name Hash value 32\n"
                              "setoption name Clear Hash\n"
                              "setoption name Threads value 2\n");
  // SetOptionValue records the new Value and keeps the reported Default.
  EXPECT_EQ(engine.GetOption(0).Value, "32");
  EXPECT_EQ(engine.GetOption(0).Default, "16");
}

} // namespace
