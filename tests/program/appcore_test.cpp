// The program's shared pieces that the window will call as well: the command
// line, the status line, file names, the PGN file and the error record.

#include "base/clock.h"
#include "botsettings.h"
#include "chess/notation.h"
#include "demo/fakefics.h"
#include "demo/ficsscenes.h"
#include "ics/classify.h"
#include "program/appcore.h"
#include "program/commandline.h"
#include "program/errorlog.h"
#include "program/gamepgn.h"
#include "program/selftest.h"
#include "services/secret.h"
#include "store/gamestore.h"
#include "store/storedgames.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

TEST(CommandLine, SelfTestCountsOnlyAsTheFirstArgumentSpeltExactly) {
  const struct {
    std::vector<std::string> Arguments;
    bool SelfTest, Headless, Demo;
    std::string Ini, Error;
  } cases[] = {
      {{}, false, false, false, "", ""},
      {{"--selftest"}, true, false, false, "", ""},
      {{"--selftest", "--ini", "a b.ini"}, true, false, false, "a b.ini", ""},
      {{"--headless", "--ini", "x.ini", "--demo"}, false, true, true, "x.ini", ""},
      {{"--ini", "x.ini", "--selftest"},
       false,
       false,
       false,
       "x.ini",
       "--selftest must come first"},
      {{"--SELFTEST"}, false, false, false, "", "unknown argument: --SELFTEST"},
      {{"--ini"}, false, false, false, "", "--ini needs the path of a settings file"},
      {{"--ini", ""}, false, false, false, "", "--ini needs the path of a settings file"},
  };
  for (const auto &c : cases) {
    const TCommandLine line = ParseCommandLine(c.Arguments);
    const std::string name = c.Arguments.empty() ? "(none)" : c.Arguments.front();
    EXPECT_EQ(line.Error, c.Error) << name;
    if (!c.Error.empty())
      continue;
    EXPECT_EQ(line.SelfTest, c.SelfTest) << name;
    EXPECT_EQ(line.Headless, c.Headless) << name;
    EXPECT_EQ(line.Demo, c.Demo) << name;
    EXPECT_EQ(line.IniPath, c.Ini) << name;
  }
}

TEST(StatusLine, JoinsTheBotAndTheSessionWithAMiddleDot) {
  EXPECT_EQ(ComposeStatusLine("", "offline"), "offline");
  EXPECT_EQ(ComposeStatusLine("Engine8 waiting", "Me @ host"),
            "Engine8 waiting  \u00B7  Me @ host");
}

TEST(SiblingFiles, ReplaceTheProgramsExtension) {
  EXPECT_EQ(SiblingFile("/opt/ostrel/ostrel_ics", "_selftest.log"),
            "/opt/ostrel/ostrel_ics_selftest.log");
  EXPECT_EQ(SiblingFile("/opt/ostrel/ostrel_ics.exe", ".ini"), "/opt/ostrel/ostrel_ics.ini");
  EXPECT_EQ(SiblingFile("/tmp/a.b/demo.ini", ""), "/tmp/a.b/demo");
}

TEST(SelfTestScript, HasTheCommandsOfSteps1To6Only) {
  const std::vector<std::string> script = {"",   "tell %s hello", "examine",   "e4",
                                           "e5", "Nf3",           "unexamine", ""};
  for (int step = 0; step < int(script.size()); ++step)
    EXPECT_EQ(SelfTestCommand(step), script[size_t(step)]) << step;
  EXPECT_EQ(SelfTestCommand(-1), "");
}

class PgnFile : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/ostrel_pgn_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    Game.White = "OstrelBot";
    Game.Black = "Sparring";
    Game.Relation = 1;
    for (const char *san : {"f3", "e5", "g4", "Qh4#"}) {
      TMove move;
      ASSERT_TRUE(ParseMove(Game.Game.Pos, san, move));
      PlayMove(Game.Game, move);
    }
    Game.Ended = true;
    Game.Result = "0-1";
  }
  void TearDown() override { fs::remove_all(Dir); }

  std::string Read(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::string Dir;
  TIcsSession Session;
  TIcsGame Game{Session, 7};
};

TEST_F(PgnFile, BareNamesLieBesideTheProgramAndGamesAreAppended) {
  const std::string program = Dir + "/ostrel_ics";
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(AppendGamePgn("games.pgn", program, Game));
  const std::string text = Read(Dir + "/games.pgn");
  EXPECT_EQ(text.find("[White \"OstrelBot\"]"), 0u + text.find("[White"));
  size_t games = 0;
  for (size_t at = text.find("[Event "); at != std::string::npos; at = text.find("[Event ", at + 1))
    ++games;
  EXPECT_EQ(games, 2u);
  EXPECT_NE(text.find("2. g4"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST_F(PgnFile, EmptyPathWritesNothingAndAnUnwritablePlaceIsReported) {
  EXPECT_TRUE(AppendGamePgn("", Dir + "/ostrel_ics", Game));
  EXPECT_TRUE(fs::is_empty(Dir));
  std::string error;
  EXPECT_FALSE(AppendGamePgn(Dir + "/missing/games.pgn", Dir + "/ostrel_ics", Game, &error));
  EXPECT_EQ(error.rfind("Cannot write " + Dir + "/missing/games.pgn: ", 0), 0u) << error;
}

// A full disk shows only when the buffered text is written out.
TEST_F(PgnFile, AnAppendThatMeetsAFullDiskIsReported) {
  std::string error;
  EXPECT_FALSE(AppendGamePgn("/dev/full", Dir + "/ostrel_ics", Game, &error));
  EXPECT_EQ(error.rfind("Cannot write /dev/full: ", 0), 0u) << error;
}

TEST(ErrorRecord, HasTheStampTheClassTheAddressesAndAnEmptyLine) {
  EXPECT_EQ(FormatErrorRecord("2026-12-16 11:30:53", "std::runtime_error", "boom",
                              {0x401000, 0xDEADBEEF}),
            "2026-12-16 11:30:53  std::runtime_error: boom\r\n"
            "  $0000000000401000\r\n"
            "  $00000000DEADBEEF\r\n"
            "\r\n");
  const std::runtime_error error("boom");
  EXPECT_EQ(ExceptionClassName(error), "std::runtime_error");
  EXPECT_FALSE(StackAddresses().empty());
  EXPECT_EQ(LocalStamp().size(), 19u);
  EXPECT_FALSE(AppendErrorRecord("/nonexistent-folder/x_error.log", "x"));
}

// The core as the window owns it, fed server lines directly; the fixture is
// its front.
class AppCore : public ::testing::Test, public TCoreListener {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/ostrel_core_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    std::ofstream(Dir + "/machine-id") << "0123456789abcdef0123456789abcdef\n";
    PreviousPlace = SetSecretPlace({Dir + "/password.key", Dir + "/machine-id"});
    Core = std::make_unique<TAppCore>(Dir + "/ostrel_ics.ini", Dir + "/ostrel_ics", this);
    Core->SetPgnPath("games.pgn");
    Core->Session().ServerHandle = "OstrelBot";
  }
  void OnStatusMessage(const std::string &text, bool alert) override {
    Messages.push_back((alert ? "! " : "") + text);
  }
  void OnBusy(bool busy) override { Busy.push_back(busy); }
  void OnStateMessage(const std::string &text) override { StateMessages.push_back(text); }
  bool IsSelectedGame(const TIcsGame &) const override { return Selected; }
  void TearDown() override {
    Core.reset();
    SetSecretPlace(PreviousPlace);
    fs::remove_all(Dir);
  }

  void Feed(const std::string &line) {
    TIcsEvent event;
    ClassifyLine(line, event);
    Core->Session().HandleEvent(event);
  }

  // A game from its start line to its end; relation 1 is the user's own.
  void PlayGame(int gameNo, const std::string &white, const std::string &black, int relation,
                const std::string &result) {
    fakefics::TBoardLine board;
    board.GameNo = gameNo;
    board.White = white;
    board.Black = black;
    board.Relation = relation;
    const std::string players = "(" + white + " vs. " + black + ")";
    Feed("Creating: " + white + " (1500) " + black + " (1600) unrated blitz 3 0");
    Feed("{Game " + std::to_string(gameNo) + " " + players + " Creating unrated blitz match.}");
    Feed(board.ToLine());
    Feed("{Game " + std::to_string(gameNo) + " " + players + " " + black + " resigns} " + result);
  }

  int PgnGames() {
    std::ifstream file(Dir + "/games.pgn");
    int count = 0;
    for (std::string line; std::getline(file, line);)
      count += line.rfind("[Event ", 0) == 0;
    return count;
  }

  std::string Dir;
  TSecretPlace PreviousPlace;
  std::unique_ptr<TAppCore> Core;
  std::vector<std::string> Messages;
  std::vector<bool> Busy;
  std::vector<std::string> StateMessages;
  bool Selected = true;
};

TEST_F(AppCore, OnlyTheUsersFinishedGamesGoToThePgnFileAndMakeWayForTheNext) {
  PlayGame(7, "OstrelBot", "Sparring", 1, "1-0");
  EXPECT_EQ(PgnGames(), 1);
  PlayGame(8, "Anna", "Bob", 0, "1-0");
  EXPECT_EQ(PgnGames(), 1) << "an observed game is not the user's";
  ASSERT_EQ(Core->Session().Games.size(), 2u);

  fakefics::TBoardLine next;
  next.GameNo = 9;
  next.White = "Sparring";
  next.Black = "OstrelBot";
  next.Relation = -1;
  Feed("{Game 9 (Sparring vs. OstrelBot) Creating unrated blitz match.}");
  Feed(next.ToLine());
  Core->Session().Poll(); // frees what was closed
  std::vector<int> left;
  for (const auto &game : Core->Session().Games)
    left.push_back(game->GameNo);
  EXPECT_EQ(left, (std::vector<int>{8, 9})) << "the user's ended game goes, the observed stays";
  EXPECT_EQ(Core->MyRating(), "1500");
}

// The challenge rules count the opponent's games from the store, and a
// challenge they turn down is counted there too.
TEST_F(AppCore, TheChallengeRulesReadAndFeedTheOpponentsRecordInTheStore) {
  std::string error;
  ASSERT_TRUE(Core->LoadSettings(&error)) << error;
  Core->SetPgnPath("games.pgn");
  PlayGame(7, "OstrelBot", "Sparring", 1, "1-0");
  PlayGame(8, "Sparring", "OstrelBot", -1, "1-0");
  Core->Tick();
  TBotListener &owner = Core->Bot().Listener();
  const TOpponentHistory history = owner.OpponentHistory("SPARRING");
  EXPECT_EQ(history.GamesLastDay, 2);
  EXPECT_EQ(history.ConsecutiveGames, 2);
  EXPECT_EQ(owner.OpponentHistory("Zed").GamesLastDay, 0);

  owner.OnChallengeDeclined("Zed");
  TGameStore store;
  ASSERT_EQ(store.Open(Dir + "/games.sqlite", 0), TStoreState::Open) << store.Problem();
  EXPECT_EQ(OpponentRecord(store, "zed", 0).DeclinedChallenges, 1);
}

TEST_F(AppCore, TheBusyNoticeBracketsAnEngineStartEvenWhenItFails) {
  Core->SetEngineAccount(true);
  ChangeBotSettings(Core->Bot(),
                    [&](TBotSettings &settings) { settings.EnginePath = Dir + "/no-such-engine"; });
  Core->Session().State = ssOnline;
  Core->ApplyEngineAccount();
  EXPECT_EQ(Busy, (std::vector<bool>{true, false}));
  EXPECT_FALSE(Core->Bot().Active());
  // A guest never gets the engine, and stopping needs no wait.
  Busy.clear();
  Core->Session().Guest = true;
  Core->ApplyEngineAccount();
  EXPECT_TRUE(Busy.empty());
}

// The window's destructor leaves this way: nothing reaches it afterwards,
// and the core goes on without a front.
TEST_F(AppCore, AFrontThatLeftHearsNothingMore) {
  Core->SetPgnPath(Dir + "/missing/games.pgn");
  Core->SetListener(nullptr);
  PlayGame(7, "OstrelBot", "Sparring", 1, "1-0");
  Core->Session().SetState(ssOnline);
  Core->Tick();
  EXPECT_TRUE(Messages.empty());
  EXPECT_TRUE(StateMessages.empty());
  EXPECT_EQ(Core->MyRating(), "1500") << "the core itself went on";
}

TEST_F(AppCore, APgnFileThatCannotBeOpenedIsAnAlert) {
  Core->SetPgnPath(Dir + "/missing/games.pgn");
  PlayGame(7, "OstrelBot", "Sparring", 1, "1-0");
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].rfind("! Cannot write " + Dir + "/missing/games.pgn: ", 0), 0u)
      << Messages[0];
}

// A device that is never reached: requests only wait for the service's next run.
class TUnusedSoundDevice : public TSoundDevice {
public:
  bool Open() override { return false; }
  void Close() override {}
  bool StartSilence() override { return false; }
  bool PlaySamples(const uint8_t *, size_t) override { return false; }
  bool PlayWaveFile(const std::vector<uint8_t> &, int &) override { return false; }
};

TEST_F(AppCore, GamesSoundThroughTheServiceItIsGiven) {
  const auto boards = fakefics::OpeningBoards(9, fakefics::vwObserver);
  Feed(boards[0].ToLine());
  Feed(boards[1].ToLine()); // without a service the core stays silent
  TUnusedSoundDevice device;
  TSoundService service(device);
  service.SoundOn = true;
  Core->SetSound(&service);
  Feed(boards[1].ToLine());
  EXPECT_FALSE(service.HasPending()) << "the same board again is no move";
  Feed(boards[2].ToLine());
  ASSERT_TRUE(service.HasPending());
  EXPECT_EQ(service.PendingSound(), sndMove);
  Feed("{Game 9 (Anna vs. Bob) Bob resigns} 1-0");
  EXPECT_EQ(service.PendingSound(), sndGameOver);
}

TEST_F(AppCore, ObservedGamesSoundOnlyInTheSelectedTabAsChosen) {
  TUnusedSoundDevice device;
  TSoundService service(device);
  service.SoundOn = true;
  Core->SetSound(&service);
  const struct {
    TGameSounds Choice;
    bool Selected;
    bool Heard;
  } cases[] = {
      {TGameSounds::SelectedTab, true, true},
      {TGameSounds::SelectedTab, false, false},
      {TGameSounds::OwnGame, true, false},
      {TGameSounds::Off, true, false},
  };
  int gameNo = 20;
  for (const auto &c : cases) {
    TBoardSettings boardSettings = Core->Settings().Board;
    boardSettings.GameSounds = c.Choice;
    Core->SetBoardSettings(boardSettings);
    Selected = c.Selected;
    const auto boards = fakefics::OpeningBoards(++gameNo, fakefics::vwObserver);
    Feed(boards[0].ToLine());
    service.Service();
    Feed(boards[1].ToLine());
    EXPECT_EQ(service.HasPending(), c.Heard) << int(c.Choice) << " " << c.Selected;
  }
}

// Without tabs (the terminal) every game counts as the selected one.
TEST_F(AppCore, WithoutAFrontEveryGameCountsAsSelected) {
  TUnusedSoundDevice device;
  TSoundService service(device);
  service.SoundOn = true;
  TAppCore core(Dir + "/other.ini", Dir + "/ostrel_ics");
  core.SetSound(&service);
  TBoardSettings boardSettings = core.Settings().Board;
  boardSettings.GameSounds = TGameSounds::SelectedTab;
  core.SetBoardSettings(boardSettings);
  const auto boards = fakefics::OpeningBoards(30, fakefics::vwObserver);
  for (int i = 0; i < 2; ++i) {
    TIcsEvent event;
    ClassifyLine(boards[size_t(i)].ToLine(), event);
    core.Session().HandleEvent(event);
  }
  EXPECT_TRUE(service.HasPending());
}

TEST_F(AppCore, OwnClockTicksOnceASecondUnderTenSeconds) {
  TManualClock clock(1'000'000);
  TScopedClock scoped(clock);
  TUnusedSoundDevice device;
  TSoundService service(device);
  service.SoundOn = true;
  Core->SetSound(&service);
  Selected = false;
  fakefics::TBoardLine board;
  board.Relation = 1;
  board.WhiteMs = 11'500;
  board.ClockTicking = true;
  Feed(board.ToLine());
  service.Service();
  std::string ticks;
  for (int step = 0; step < 60; ++step) { // 3 s in refresh periods
    clock.Advance(TAppCore::RefreshIntervalMs);
    Core->Tick();
    ticks += service.HasPending() ? 'T' : '.';
    service.Service();
  }
  // 11.5 s less 50 ms a period: under 10 s in the 31st period, 9 s twenty later.
  EXPECT_EQ(ticks, std::string(30, '.') + 'T' + std::string(19, '.') + 'T' + std::string(9, '.'));
  TBoardSettings boardSettings = Core->Settings().Board;
  boardSettings.GameSounds = TGameSounds::Off;
  Core->SetBoardSettings(boardSettings);
  clock.Advance(1000);
  Core->Tick();
  EXPECT_FALSE(service.HasPending()) << "no tick with the game sounds off";
}

TEST_F(AppCore, WhatAnEarlierStateSaidMakesWayAndAlertsReachTheStatusLine) {
  Core->Session().Address.Host = "chess.example";
  Core->Session().SetState(ssOnline);
  // The engine account switched off while online: its "plays your games" goes.
  ChangeBotSettings(Core->Bot(),
                    [&](TBotSettings &settings) { settings.EnginePath = OSTREL_FAKE_ENGINE; });
  ASSERT_TRUE(Core->Bot().Activate());
  Core->SetEngineAccount(false);
  Core->ApplyEngineAccount();
  Core->Session().SetState(ssOffline);
  EXPECT_EQ(StateMessages,
            (std::vector<std::string>{"", "", "F2 connects to chess.example. F1 shows the keys."}));
  Core->Session().OnAlert("error: cannot connect to chess.example:5000: Connection refused");
  EXPECT_EQ(Messages.back(), "! error: cannot connect to chess.example:5000: Connection refused");
}

TEST_F(AppCore, AnAcceptedPasswordIsStoredProtectedInBothPlaces) {
  std::ofstream(Dir + "/ostrel_ics.ini") << "[Server]\nName=Test\nHost=h\n[Server Test]\nHost=h\n";
  std::string error;
  ASSERT_TRUE(Core->LoadSettings(&error)) << error;
  Core->Session().Address.Password = "pa55word";
  Core->Session().PasswordToSave = true;
  Core->Session().OnStateChange();
  EXPECT_FALSE(Core->Session().PasswordToSave);
  std::ifstream file(Dir + "/ostrel_ics.ini");
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str().find("pa55word"), std::string::npos);
  size_t stored = 0;
  for (size_t at = text.str().find("Password=dpapi:"); at != std::string::npos;
       at = text.str().find("Password=dpapi:", at + 1))
    ++stored;
  EXPECT_EQ(stored, 2u) << text.str();
  TSettings again;
  ASSERT_TRUE(LoadSettings(Dir + "/ostrel_ics.ini", again));
  EXPECT_EQ(again.Server.Address.Password, "pa55word");
}

TEST_F(AppCore, FirstStartPointsAtFicsAsAGuest) {
  std::string error;
  ASSERT_TRUE(Core->LoadSettings(&error)) << error;
  EXPECT_EQ(Core->Session().Address.Host, "freechess.org");
  EXPECT_EQ(Core->Session().Address.Port, 5000);
  EXPECT_EQ(Core->Session().Address.Timeseal, TTimeseal::V2);
  EXPECT_EQ(Core->Session().Address.Login.rfind("OstrelUser", 0), 0u);
  EXPECT_EQ(Core->Settings().Server.ServerName, "FICS");
  EXPECT_EQ(StartMessage(Core->Session().Address.Host),
            "F2 connects to freechess.org. F1 shows the keys.");
}

// The user's engine analyses observed games only: refused in a game of the
// user's, and stopped on the next tick once such a game begins.
TEST_F(AppCore, AnalysisIsRefusedAndStoppedWhileTheUserPlays) {
  ChangeBotSettings(Core->Bot(),
                    [&](TBotSettings &settings) { settings.EnginePath = OSTREL_FAKE_ENGINE; });
  fakefics::TBoardLine observed;
  observed.GameNo = 8;
  observed.Relation = 0;
  Feed(observed.ToLine());
  ASSERT_EQ(Core->StartAnalysis(Core->Session().Games[0]->Game.Pos), "");
  Core->Tick();
  EXPECT_TRUE(Core->Analysis().Running());

  fakefics::TBoardLine played;
  played.GameNo = 9;
  played.White = "OstrelBot";
  played.Relation = 1;
  Feed(played.ToLine());
  Core->Tick();
  EXPECT_FALSE(Core->Analysis().Running());
  const std::string refusal =
      "No analysis while you play: FICS forbids engine help in your own game";
  ASSERT_FALSE(Messages.empty());
  EXPECT_EQ(Messages.back(), "! " + refusal);
  EXPECT_EQ(Core->StartAnalysis(Core->Session().Games[0]->Game.Pos), refusal);
  EXPECT_FALSE(Core->Analysis().Running());
}

} // namespace
