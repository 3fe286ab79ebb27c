// Starting the engine for the bot: the failures with their messages, the
// options sent and their order, and switching the computer account on.

#include "bot/botrules.h"
#include "bot_fixture.h"
#include "botsettings.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <sys/wait.h>

namespace bottest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using BotEngine = BotFixture;

// Each case stops Activate at a different stage: no path, a missing file, a path too long to show
// whole, a stream that cannot be made, no answer to "uci", and no answer to "isready".
TEST_F(BotEngine, FailsToStartWithTheMessageOfEachCause) {
  // The path is 5 + 70 + 7 = 82 characters, so the expected message keeps only its last 57
  // characters, from index 25, after "...".
  const std::string longPath = "/opt/" + std::string(70, 'e') + "/engine";
  // starts says whether the stream factory returns a stream; answersUci and answersReady say
  // whether the script answers "uci" and "isready".
  struct Case {
    std::string path;
    bool starts, answersUci, answersReady;
    std::string message;
  } cases[] = {
      {"", true, true, true, "No engine chosen yet (Engine > Engine settings)"},
      {"/no/such/engine", true, true, true,
       "Engine program not found: /no/such/engine  (Engine > Engine settings)"},
      {longPath, true, true, true,
       "Engine program not found: ..." + longPath.substr(longPath.size() - 57) +
           "  (Engine > Engine settings)"},
      {"self", false, true, true, "Cannot start self"},
      {"self", true, false, true, "The program did not answer as a UCI engine: self"},
      {"self", true, true, false, "Engine8 did not answer isready."},
  };
  for (const Case &c : cases) {
    // Statuses and Script are reset each time, so a case sees only its own messages and a fresh
    // script.
    Statuses.clear();
    Script = std::make_shared<TScript>();
    Script->Reply = [&](TScript &script, const std::string &line) {
      if (line == "uci" && c.answersUci)
        script.Output.push_back(UciAnswer);
      else if (line == "isready" && c.answersReady)
        script.Output.push_back("readyok\n");
    };
    // The factory fills error with "refused" even when it returns a stream; the "Cannot start
    // self" case expects no "refused" in its status.
    Bot.EngineHost().SetStreamFactory([&](const std::string &, std::string &error) {
      error = "refused";
      return c.starts ? std::make_unique<TScriptStream>(Script) : nullptr;
    });
    // "self" becomes the host's own program file, which gets those cases past the not-found check
    // the second and third cases fail.
    ChangeBotSettings(Bot, [&](TBotSettings &settings) {
      settings.EnginePath = c.path == "self" ? Bot.EngineHost().ProgramFile() : c.path;
    });
    // The expected text names the program by ShortPath of that file, while the setting holds the
    // full path.
    std::string message = c.message;
    if (const size_t at = message.find("self"); at != std::string::npos)
      message.replace(at, 4, ShortPath(Bot.EngineHost().ProgramFile()));
    EXPECT_FALSE(Bot.Activate()) << c.message;
    // Exactly one status, with its flag true, as every failure status in these tests has.
    EXPECT_THAT(Statuses, ElementsAre(std::make_pair(message, true)));
    EXPECT_FALSE(Bot.Active());
    EXPECT_FALSE(Session.EnginePlays);
    EXPECT_EQ(Bot.EngineHost().Engine(), nullptr) << c.message;
    // A stream was made but the handshake failed, so the script must be left not alive.
    if (c.starts && c.path == "self") {
      EXPECT_FALSE(Script->Alive) << c.message;
    }
  }
}

// With no stream factory a real process is run; /bin/cat echoes what it is sent, so it never gives
// the UCI answer.
TEST_F(BotEngine, ReportsARealProgramThatIsNoUciEngine) {
  Bot.EngineHost().SetStreamFactory(nullptr);
  ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.EnginePath = "/bin/cat"; });
  EXPECT_FALSE(Bot.Activate());
  EXPECT_THAT(Statuses,
              ElementsAre(std::make_pair(
                  std::string("The program did not answer as a UCI engine: /bin/cat"), true)));
  EXPECT_EQ(Bot.EngineHost().Engine(), nullptr);
}

// By the expected lines, the bot's own Hash, Threads, Ponder and MultiPV go first, then the saved
// options. Saved Hash and ponder are not sent again, Unknown is dropped, and an empty "Clear Hash"
// is counted but not sent.
TEST_F(BotEngine, SetsItsOwnOptionsThenTheSavedOnesAndWaitsForReady) {
  const std::string ini =
      (std::filesystem::temp_directory_path() / "ostrel_bot_options.ini").string();
  // The saved options are listed under the section named after the engine; "contempt" in lower
  // case is sent as "Contempt".
  std::ofstream(ini) << "[Engine]\nPath=x\n[Options Engine8]\nStyle=Risky\nHash=1\nClear Hash=\n"
                        "Unknown=3\nponder=true\ncontempt=20\n";
  Bot.EngineHost().SetIniPath(ini);
  ChangeBotSettings(Bot, [&](TBotSettings &settings) {
    settings.Hash = 64;
    settings.Threads = 2;
    settings.Ponder = true;
  });
  ASSERT_TRUE(Bot.Activate());
  // Received holds the whole text the script got, so this checks order as well as content.
  EXPECT_THAT(Script->Received, ::testing::Eq("uci\n"
                                              "setoption name Hash value 64\n"
                                              "setoption name Threads value 2\n"
                                              "setoption name Ponder value true\n"
                                              "setoption name MultiPV value 1\n"
                                              "setoption name Style value Risky\n"
                                              "setoption name Contempt value 20\n"
                                              "isready\n"));
  EXPECT_THAT(Statuses,
              ElementsAre(std::make_pair(std::string("Engine8 plays your games"), false)));
  EXPECT_TRUE(Session.EnginePlays);
  EXPECT_EQ(Bot.EngineHost().UserOptionCount(), 3); // Style, Clear Hash, Contempt
  EXPECT_EQ(Bot.StatusText(), "Engine8 waiting");
  // The file can go now, because the options were read during Activate.
  std::filesystem::remove(ini);

  // Running already: nothing is sent again.
  EngineLines();
  // The EngineLines call above drains the start-up lines, so the empty check that follows sees
  // only what Start sent.
  EXPECT_TRUE(Bot.EngineHost().Start());
  EXPECT_THAT(EngineLines(), IsEmpty());
}

// On the default host neither Activate nor Deactivate sends anything; on the https host they send
// "set computer 1" and then "set computer 0".
TEST_F(BotEngine, TellsTheServerItIsAComputerOnlyOnAWebBridge) {
  ASSERT_TRUE(Activate());
  Bot.Deactivate();
  EXPECT_THAT(DrainCommands(), IsEmpty());
  Session.Address.Host = "https://bridge.example";
  ASSERT_TRUE(Activate());
  Bot.Deactivate();
  EXPECT_THAT(DrainCommands(), ElementsAre("set computer 1", "set computer 0"));
}

// The name drops the folder, with either separator, and the extension; an empty path gives
// "Engine".
TEST_F(BotEngine, NamesTheEngineAfterItsFileUntilItRuns) {
  struct Case {
    std::string path, name;
  } cases[] = {
      {"C:\\Engines\\Komodo.exe", "Komodo"},
      {"/usr/games/stockfish", "stockfish"},
      {"ostrel.exe", "ostrel"},
      {"", "Engine"},
  };
  for (const Case &c : cases) {
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.EnginePath = c.path; });
    EXPECT_EQ(Bot.EngineName(), c.name) << c.path;
  }
  // Relative paths resolve against the folder of the program file; POSIX and drive-letter absolute
  // paths and the empty path come back unchanged.
  const std::string folder =
      std::filesystem::path(Bot.EngineHost().ProgramFile()).parent_path().string();
  EXPECT_EQ(Bot.EngineHost().ResolvePath("book.bin"), folder + "/book.bin");
  EXPECT_EQ(Bot.EngineHost().ResolvePath("/abs/book.bin"), "/abs/book.bin");
  EXPECT_EQ(Bot.EngineHost().ResolvePath("C:\\book.bin"), "C:\\book.bin");
  EXPECT_EQ(Bot.EngineHost().ResolvePath(""), "");
}

TEST_F(BotEngine, FindsTheProgramOnPathOrFromTheSettingsFolder) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "ostrel-engines-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the folder it made.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string root = pattern;
  fs::create_directories(root + "/bin");
  fs::create_directories(root + "/engines");
  // Both files are shell scripts that only their owner can run.
  for (const char *name : {"bin/fakefish", "engines/local"}) {
    std::ofstream(root + "/" + name) << "#!/bin/sh\n";
    fs::permissions(root + "/" + name, fs::perms::owner_all);
  }
  // PATH is restored at the end; an unset PATH comes back as an empty one.
  const char *oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", (root + "/bin").c_str(), 1);
  // The ini sits in root, so a relative setting like "engines/local" resolves against root.
  Bot.EngineHost().SetIniPath(root + "/ostrel.ini");

  struct Case {
    std::string setting, started, message;
  } cases[] = {
      {"fakefish", root + "/bin/fakefish", "Engine8 plays your games"},
      {"engines/local", root + "/engines/local", "Engine8 plays your games"},
      {root + "/engines/local", root + "/engines/local", "Engine8 plays your games"},
      {"no-such-engine-anywhere", "",
       "Engine program not found: no-such-engine-anywhere  (Engine > Engine settings)"},
      {"engines/missing", "",
       "Engine program not found: engines/missing  (Engine > Engine settings)"},
  };
  for (const Case &c : cases) {
    Statuses.clear();
    Script = std::make_shared<TScript>();
    // The script answers "uci" with UciAnswer and every other line with readyok.
    Script->Reply = [this](TScript &script, const std::string &line) {
      script.Output.push_back(line == "uci" ? UciAnswer : "readyok\n");
    };
    std::string started;
    Bot.EngineHost().SetStreamFactory([&](const std::string &path, std::string &) {
      started = path;
      return std::make_unique<TScriptStream>(Script);
    });
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.EnginePath = c.setting; });
    Bot.Activate();
    EXPECT_EQ(started, c.started) << c.setting;
    // The flag is true exactly when nothing was started, which is when the case's message is a
    // failure.
    EXPECT_THAT(Statuses, ElementsAre(std::make_pair(c.message, c.started.empty()))) << c.setting;
    // Both calls leave no engine running, so the next case starts a new program.
    Bot.Deactivate();
    Bot.EngineHost().Stop();
  }
  ::setenv("PATH", savedPath.c_str(), 1);
  fs::remove_all(root);
}

// Real engine programs start in real time.
class BotRealEngine : public BotFixture {
protected:
  // ManualTime false keeps the fixture clock on real time for a real process.
  BotRealEngine() { ManualTime = false; }
};

// A real engine program that dies by a signal in the middle of every search:
// restarted within the budget, then given up.
TEST_F(BotRealEngine, AnEngineDyingInEverySearchLeavesNoProcessBehind) {
  const std::filesystem::path script =
      std::filesystem::temp_directory_path() / "ostrel_bot_crashing_engine.sh";
  // The script replaces itself with the fake engine run with "crash".
  std::ofstream(script) << "#!/bin/sh\nexec '" OSTREL_FAKE_ENGINE "' crash\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  Bot.EngineHost().SetStreamFactory(nullptr);
  ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.EnginePath = script.string(); });
  ASSERT_TRUE(Bot.Activate());
  Statuses.clear();
  Board();
  // Waits, with a limit of 20000, until the host has given the engine up.
  EXPECT_TRUE(PumpUntil([&] { return Bot.EngineHost().Engine() == nullptr; }, 20000));
  EXPECT_THAT(Statuses,
              Contains(std::make_pair(
                  std::string("The engine stopped: 3 restarts in 10 minutes, no more"), true)));
  // The first status is the first restart; the last one gives up after 3.
  EXPECT_EQ(Statuses.front().first, "The engine stopped: started again (1 of 3)");
  // The game in progress is aborted once the engine is given up.
  EXPECT_THAT(DrainCommands(), ElementsAre("abort"));
  int status = 0;
  // waitpid with -1 and WNOHANG returns -1 when the process has no children left, so every engine
  // process was collected.
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child is left to collect";
  std::filesystem::remove(script);
}

} // namespace
} // namespace bottest
