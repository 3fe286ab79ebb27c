// The built program as a user runs it: a child process against the fake
// servers, judged by its standard output, its files and its exit code.

#include "chess/fen.h"
#include "chess/notation.h"
#include "chess/pgnread.h"
#include "child_process.h"
#include "demo/ficsscenes.h"
#include "demo/sparring.h"
#include "fake_webbridge.h"
#include "partners.h"
#include "program/commandline.h"
#include "store/gamestore.h"
#include "store/storedgames.h"
#include "test_certificates.h"
#include "wait.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using childproc::TChild;
using childproc::TChildOptions;

// OSTREL_ICS_PROGRAM is a macro supplied by the build, holding the path of the program under test.
const std::string Program = OSTREL_ICS_PROGRAM;
// This engine path is written into the engine settings and required by ComputerAccount's SetUp.
const std::string Stockfish = "/usr/games/stockfish";

// Reads the whole file as bytes. A missing file yields an empty string, which the checks for text
// that must be absent depend on.
std::string ReadText(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Truncates the file and writes it in binary mode, so the settings text reaches the file byte for
// byte.
void WriteText(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Shortens the shared helper's call for conditions that need no action between checks.
template <typename TCondition> bool WaitUntil(TCondition condition, int64_t timeoutMs) {
  return testsupport::WaitUntil(
      condition, [] {}, timeoutMs, 20);
}

// A process counts as gone when signalling it finds no such process, or when it remains only as a
// zombie waiting for its parent. In /proc/<pid>/stat the state letter comes after the closing
// parenthesis of the command name and one space. The last ')' is searched for because the name
// itself may contain parentheses.
bool ProcessGone(int pid) {
  if (kill(pid, 0) != 0)
    return errno == ESRCH;
  std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

bool Contains(const std::vector<std::string> &lines, const std::string &line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each test gets a fresh folder under /tmp that holds its settings file and whatever the program
// writes beside it. TearDown ignores removal errors, so a failed cleanup cannot fail the test.
class HeadlessProgram : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/ostrel_app_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    IniPath = Dir + "/ostrel.ini";
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(Dir, ignored);
  }

  // The password's key lives in the test's own folder, never the user's.
  TChildOptions Options(std::vector<std::string> arguments) const {
    TChildOptions options;
    options.Arguments = std::move(arguments);
    // Only the config home is redirected; the rest of the parent's environment passes through to
    // the child.
    options.Environment["XDG_CONFIG_HOME"] = Dir + "/config";
    return options;
  }

  // Builds the [Server] section. An empty password leaves out the Password line, so the program
  // has no stored password. The timeseal number and the engine-account flag are written as given.
  std::string ServerSection(const std::string &host, int port, int timeseal,
                            const std::string &password, bool engineAccount) const {
    return "[Server]\nName=Test\nHost=" + host + "\nPort=" + std::to_string(port) +
           "\nTimeseal=" + std::to_string(timeseal) + "\nLogin=OstrelBot\n" +
           (password.empty() ? "" : "Password=" + password + "\n") +
           "EngineAccount=" + (engineAccount ? "1" : "0") + "\n";
  }

  // The tests later read games.pgn from the test folder, so the relative PGN name is expected to
  // resolve beside the settings file.
  std::string EngineSection() const {
    return "[Engine]\nPath=" + Stockfish + "\nHash=16\nThreads=1\nKibitz=2\nPGN=games.pgn\n";
  }

  std::string Dir;
  std::string IniPath;
};

// ---------------------------------------------------------------------------
// The self-test

TEST_F(HeadlessProgram, SelfTestPrintsTheBoardAndTheSummaryAndNothingElse) {
  fakefics::TFakeFicsServer server;
  server.ScriptLogin("OstrelBot", "secret");
  fakefics::ScriptExamine(
      server, fakefics::OpeningBoards(1, fakefics::vwExaminer, "OstrelBot", "OstrelBot"),
      {"e4", "e5", "Nf3"});
  WriteText(IniPath, ServerSection("127.0.0.1", server.Port(), 0, "secret", false));

  // --selftest must be the first argument; the command-line test expects it to be refused when it
  // comes after another one.
  TChild child(Program, Options({"--selftest", "--ini", IniPath}));
  ASSERT_TRUE(child.Started());
  // 40 s bounds the whole self-test. A missing code means the child did not end, and its output is
  // shown.
  const auto code = child.Wait(40000);
  ASSERT_TRUE(code.has_value()) << child.Out();
  EXPECT_EQ(*code, 0) << child.Err();

  // The expected board is the position after e4 and e5 only, even though Nf3 is also among the
  // commands the server must receive.
  TGame game;
  NewGame(game, StandardFen);
  for (const char *san : {"e4", "e5"}) {
    TMove move;
    ASSERT_TRUE(ParseMove(game.Pos, san, move));
    PlayMove(game, move);
  }
  // The console, the shouts and the tell to oneself; the examined game.
  EXPECT_EQ(child.Out(), "board: " + PositionToFen(game.Pos) + "\ngames 1, chats 3, tabs 0/0\n");

  // The program has exited, but the server may not have read its last lines yet.
  ASSERT_TRUE(server.WaitForClientGone());
  // Only the command texts are compared. Each expected command must appear somewhere, in any
  // order.
  std::vector<std::string> sent;
  for (const auto &line : server.Received())
    sent.push_back(line.Text);
  for (const char *command :
       {"tell OstrelBot hello", "examine", "e4", "e5", "Nf3", "unexamine", "quit"})
    EXPECT_TRUE(Contains(sent, command)) << command;

  // The self-test log is read beside the settings file. It must show the examine traffic but never
  // the password.
  const std::string log = ReadText(Dir + "/ostrel_selftest.log");
  EXPECT_NE(log.find("examine"), std::string::npos);
  EXPECT_EQ(log.find("secret"), std::string::npos) << "the password reached the log";
}

// Runs once as a registered user and once as a guest, against the server in its original-code
// mode.
TEST_F(HeadlessProgram, SelfTestPassesOnAServerOfTheOriginalCode) {
  for (const bool guest : {false, true}) {
    SCOPED_TRACE(guest ? "guest" : "registered");
    fakefics::TFakeFicsServer server;
    server.SetOriginalServer(true);
    server.ScriptLogin(guest ? "guest" : "OstrelBot", guest ? "" : "secret");
    std::string section = ServerSection("127.0.0.1", server.Port(), 0, "secret", false);
    if (guest)
      section.replace(section.find("Login=OstrelBot"), 15, "Login=");
    WriteText(IniPath, section);
    TChild child(Program, Options({"--selftest", "--ini", IniPath}));
    const auto code = child.Wait(40000);
    ASSERT_TRUE(code.has_value()) << child.Out();
    EXPECT_EQ(*code, 0) << child.Err();
    // The summary is expected to start with zero games here, since this server was not scripted
    // with an examined game.
    EXPECT_NE(child.Out().find("games 0, chats"), std::string::npos) << child.Out();
    std::vector<std::string> received;
    for (const auto &line : server.Received())
      received.push_back(line.Text);
    EXPECT_TRUE(
        Contains(received, std::string("tell ") + (guest ? "guest" : "OstrelBot") + " hello"));
  }
}

TEST_F(HeadlessProgram, SelfTestThatCannotLogInEndsWithoutOutput) {
  // A port with no listener makes the login fail. The variable in the next lines shortens the
  // self-test's time-out, and the elapsed-time check shows the program waited that long rather
  // than giving up at once.
  WriteText(IniPath, ServerSection("127.0.0.1", fakefics::UnusedLoopbackPort(), 0, "", false));
  TChildOptions options = Options({"--selftest", "--ini", IniPath});
  options.Environment["OSTREL_SELFTEST_TIMEOUT_MS"] = "1500";

  const auto began = std::chrono::steady_clock::now();
  TChild child(Program, options);
  const auto code = child.Wait(20000);
  const auto elapsed = std::chrono::steady_clock::now() - began;
  ASSERT_TRUE(code.has_value());
  EXPECT_NE(*code, 0);
  EXPECT_EQ(child.Out(), "");
  EXPECT_GE(elapsed, std::chrono::milliseconds(1500));
}

// Each row gives the arguments, the expected exit code, the stream to search and a text that
// stream must contain. Help and the chess demo exit with 0; every refused command line exits with
// 2.
TEST_F(HeadlessProgram, CommandLineMistakesAreRefusedWithTheUsage) {
  const struct {
    std::vector<std::string> Arguments;
    int Code;
    std::string Stream; // "out" or "err"
    std::string Text;
  } cases[] = {
      {{"--help"}, 0, "out", "Usage: ostrel_ics"},
      {{"--headless", "--selftest"}, 2, "err", "--selftest must come first"},
      {{"--SELFTEST"}, 2, "err", "unknown argument: --SELFTEST"},
      {{"--ini"}, 2, "err", "--ini needs the path"},
      {{"--chess-demo"}, 0, "out", "Perft of the start position"},
      {{"--stats", "--since", "2026-02-30"}, 2, "err", "--since needs a date as YYYY-MM-DD"},
      {{"--since", "2026-12-01"}, 2, "err", "--since goes with --stats or --export-pgn"},
      {{"--stats", "--opponent", "Bob"}, 2, "err", "--opponent goes with --export-pgn"},
      {{"--export-pgn"}, 2, "err", "--export-pgn needs the path of a PGN file"},
  };
  // front() serves only as a label in failure messages; every row has at least one argument.
  for (const auto &c : cases) {
    TChild child(Program, Options(c.Arguments));
    const auto code = child.Wait(20000);
    ASSERT_TRUE(code.has_value()) << c.Arguments.front();
    EXPECT_EQ(*code, c.Code) << c.Arguments.front();
    const std::string text = c.Stream == "out" ? child.Out() : child.Err();
    EXPECT_NE(text.find(c.Text), std::string::npos) << c.Arguments.front() << ": " << text;
  }
}

// ---------------------------------------------------------------------------
// The game store's reports

// Three finished games and one left open, in the store beside the settings file.
void BuildStore(const std::string &path) {
  TGameStore store;
  ASSERT_EQ(store.Open(path, 0), TStoreState::Open) << store.Problem();
  // The store gets one game per row, with the named opponent as Black. A row with an empty result
  // is never ended. Two opponents differ only in letter case, which the export filter is expected
  // to treat as the same name.
  const struct {
    const char *Opponent;
    const char *Day;
    const char *Result;
    const char *Reason;
  } games[] = {
      {"Anna", "2026-12-01", "1-0", "Anna resigns"},
      {"Bob", "2026-12-05", "0-1", "OstrelBot forfeits on time"},
      {"anna", "2026-12-06", "1/2-1/2", "Game drawn by repetition"},
      {"Carl", "2026-12-07", "", ""},
  };
  for (const auto &game : games) {
    TGameFacts facts;
    facts.Server = "FICS";
    facts.White = "OstrelBot";
    facts.Black = game.Opponent;
    facts.Rated = true;
    facts.Type = "blitz";
    facts.TimeControl = "180+0";
    // Adding 3600 s to the parsed day puts the start one hour into that day.
    facts.StartTime = ParseDay(game.Day) + 3600;
    const int64_t id = store.BeginGame(facts);
    ASSERT_GT(id, 0);
    std::vector<TMoveFacts> moves;
    for (const char *san : {"e4", "e5", "Nf3"}) {
      TMoveFacts move;
      // Plies are numbered from 0, and the clock drops by one second every two plies: 179000,
      // 179000 and 178000 ms for the three moves. The export shows these as 0:02:59, 0:02:59 and
      // 0:02:58.
      move.Ply = int32_t(moves.size());
      move.San = san;
      move.ClockMs = 179000 - 1000 * int64_t(moves.size() / 2);
      moves.push_back(move);
    }
    ASSERT_TRUE(store.AddMoves(id, moves));
    // Only finished games get EndGame, with an end 300 s after the start and a minimal PGN whose
    // Event tag is the day. The export test reads that tag back to tell the games apart.
    if (*game.Result) {
      ASSERT_TRUE(
          store.EndGame(id, {game.Result, game.Reason, facts.StartTime + 300,
                             "[Event \"" + std::string(game.Day) + "\"]\r\n\r\n*\r\n\r\n"}));
    }
  }
}

// Every case runs the program once on the same store, and Out need only appear somewhere in the
// output. For exports, the Event tags of the games read back are joined with '|' in file order.
// The open game has no stored PGN, so its Event is expected to be built from the server and game
// type rather than the day.
TEST_F(HeadlessProgram, StatsAndExportReadTheStoreBesideTheSettingsFile) {
  BuildStore(Dir + "/games.sqlite");
  const std::string exported = Dir + "/export.pgn";
  const struct {
    std::vector<std::string> Arguments;
    std::string Out;
    std::string Exported; // the events of the games in the file
  } cases[] = {
      // The game left open counts as played, but neither as won nor lost.
      {{"--stats"}, "rated blitz               4   50.0%          1/1/1      1", ""},
      {{"--stats", "--since", "2026-12-05"}, "0/1/1", ""},
      {{"--export-pgn", exported},
       "4 games written to " + exported,
       "2026-12-01|2026-12-05|2026-12-06|FICS rated blitz game|"},
      {{"--export-pgn", exported, "--opponent", "ANNA"},
       "2 games written",
       "2026-12-01|2026-12-06|"},
      {{"--export-pgn", exported, "--since", "2026-12-02", "--opponent", "anna"},
       "1 game written",
       "2026-12-06|"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Arguments.back());
    // --ini always comes first, and the case's own arguments follow it.
    std::vector<std::string> arguments = {"--ini", IniPath};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    TChild child(Program, Options(arguments));
    const auto code = child.Wait(20000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << child.Err();
    EXPECT_NE(child.Out().find(c.Out), std::string::npos) << child.Out();
    // Stats cases write no file, so there is nothing to read back.
    if (c.Exported.empty())
      continue;
    std::vector<TPgnGame> games;
    std::string error;
    ASSERT_TRUE(ReadPgn(ReadText(exported), games, error)) << error;
    std::string events;
    for (const TPgnGame &game : games)
      events += game.Tag("Event") + "|";
    EXPECT_EQ(events, c.Exported);
  }
}

// Exports only the game left open, which has no stored PGN. The record is expected to be built
// from the stored facts and moves: result '*', the start day as Date, and one clock comment for
// each ply.
TEST_F(HeadlessProgram, ExportWritesAGameLeftOpenWithItsMovesAndClocks) {
  BuildStore(Dir + "/games.sqlite");
  const std::string exported = Dir + "/export.pgn";
  TChild child(Program,
               Options({"--ini", IniPath, "--export-pgn", exported, "--opponent", "Carl"}));
  const auto code = child.Wait(20000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << child.Err();
  std::vector<TPgnGame> games;
  std::string error;
  ASSERT_TRUE(ReadPgn(ReadText(exported), games, error)) << error;
  ASSERT_EQ(games.size(), 1u);
  const TPgnGame &game = games[0];
  EXPECT_EQ(game.Result, "*");
  EXPECT_EQ(game.Tag("Result"), "*");
  EXPECT_EQ(game.Tag("White"), "OstrelBot");
  EXPECT_EQ(game.Tag("Black"), "Carl");
  EXPECT_EQ(game.Tag("TimeControl"), "180+0");
  EXPECT_EQ(game.Tag("Date"), "2026.12.07") << "the day it was played, not today";
  ASSERT_EQ(game.Game.PlyCount, 3);
  EXPECT_EQ(game.Game.Sans[2], "Nf3");
  const std::vector<std::string> clocks = {"[%clk 0:02:59]", "[%clk 0:02:59]", "[%clk 0:02:58]"};
  EXPECT_EQ(game.Comments, clocks);
}

// With no file, the program must say there is no store. With a file of 2048 '#' bytes, which is
// not a database, it must call the store damaged and leave the file unchanged. Both cases end with
// exit code 1.
TEST_F(HeadlessProgram, StatsWithoutAUsableStoreSayWhyAndFail) {
  const struct {
    const char *Name;
    std::string Content; // empty: no store
    const char *Err;
  } cases[] = {
      {"no store", "", "no game store at "},
      {"not a store", std::string(2048, '#'), "is damaged"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.Content.empty())
      WriteText(Dir + "/games.sqlite", c.Content);
    TChild child(Program, Options({"--ini", IniPath, "--stats"}));
    const auto code = child.Wait(20000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
    EXPECT_NE(child.Err().find(c.Err), std::string::npos) << child.Err();
    if (!c.Content.empty()) {
      EXPECT_EQ(ReadText(Dir + "/games.sqlite"), c.Content) << "left as it was";
    }
  }
}

// ---------------------------------------------------------------------------
// The computer account

struct TPgnRead {
  // Ok is true only when the reader ran and exited with 0. Json holds its standard output followed
  // by its error output, so a failure message shows both.
  bool Ok = false;
  std::string Json;
};

// The PGN file through chess.js, the reader the chess tests use too.
TPgnRead ReadPgnIndependently(const std::string &file) {
#ifdef OSTREL_NODE
  const std::string modules = std::string(OSTREL_SOURCE_DIR) + "/tests/chess/pgncheck";
  const std::string script = std::string(OSTREL_SOURCE_DIR) + "/tests/program/pgnread.mjs";
  TChildOptions options;
  // The script gets the PGN file and the folder of the reader's modules as its arguments.
  options.Arguments = {script, file, modules};
  TChild node(OSTREL_NODE, options);
  const auto code = node.Wait(30000);
  return {code && *code == 0, node.Out() + node.Err()};
#else
  (void)file;
  // When no interpreter was configured, the result is a failure with an explanatory text, so the
  // PGN checks fail rather than pass unchecked.
  return {false, "node is missing"};
#endif
}

// Builds a JSON array of strings with no escaping: {"e4","e5"} gives ["e4","e5"]. The first
// element gets no leading comma because text is still just "[" at that point.
std::string JsonArray(const std::vector<std::string> &sans) {
  std::string text = "[";
  for (const std::string &san : sans)
    text += (text.size() > 1 ? ",\"" : "\"") + san + "\"";
  return text + "]";
}

// Runs the engine-account tests. SetUp makes the common folder first and then requires the engine
// program.
class ComputerAccount : public HeadlessProgram {
protected:
  void SetUp() override {
    HeadlessProgram::SetUp();
    OSTREL_REQUIRE_PROGRAM(Stockfish);
  }

  // Runs the program until the partner's game is over, then stops it with
  // SIGTERM and checks what a user would check afterwards.
  void PlayOneGame(fakefics::TFakeFicsServer &server, sparring::TSparringPartner &partner,
                   const TChildOptions &options) {
    TChild child(Program, options);
    // Waits up to 150 s for the partner to see the game end. On failure it prints the move count,
    // the last 3000 characters of output and the error output.
    ASSERT_TRUE(partner.WaitForGameEnd(150000))
        << "moves: " << partner.Sans().size() << "\n"
        << child.Out().substr(child.Out().size() > 3000 ? child.Out().size() - 3000 : 0)
        << child.Err();
    // The partner's end text is saved here, and its last word is taken as the result further down.
    const std::string ending = partner.EndText();
    // The result reaches the program before it is told to stop.
    ASSERT_TRUE(child.WaitForOut("[game 17] OstrelBot - Sparring", 10000)) << child.Err();
    // Once the game is over, SIGTERM is expected to end the program with code 0.
    child.Signal(SIGTERM);
    const auto code = child.Wait(20000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << child.Err();
    // The line may still be on its way through the bridge and the partner.
    EXPECT_TRUE(WaitUntil([&] { return Contains(partner.Commands(), "quit"); }, 5000));
    EXPECT_TRUE(Contains(partner.Commands(), "accept Sparring"));
    (void)server;

    const std::vector<std::string> sans = partner.Sans();
    ASSERT_GE(sans.size(), 2u);
    // The console must show the first move of game 17 as played.
    EXPECT_NE(child.Out().find("[game 17] 1. " + sans[0]), std::string::npos);

    // An end text ending in " 1-0" gives "1-0". With no space at all, rfind gives npos, npos+1
    // wraps to 0, and the whole text is taken.
    const std::string result = ending.substr(ending.rfind(' ') + 1);
    // The PGN file is checked three ways: by the outside reader here, then by the program's own
    // reader, and against the store.
    const TPgnRead read = ReadPgnIndependently(Dir + "/games.pgn");
    ASSERT_TRUE(read.Ok) << read.Json << "\n" << ReadText(Dir + "/games.pgn");
    EXPECT_NE(read.Json.find("\"sans\":" + JsonArray(sans)), std::string::npos) << read.Json;
    EXPECT_NE(read.Json.find("\"Result\":\"" + result + "\""), std::string::npos) << read.Json;
    EXPECT_NE(read.Json.find("\"White\":\"OstrelBot\""), std::string::npos) << read.Json;
    EXPECT_NE(read.Json.find("\"games\":1"), std::string::npos) << read.Json;
    EXPECT_NE(read.Json.find("\"Event\":\"Test rated blitz game\""), std::string::npos)
        << read.Json;
    EXPECT_NE(read.Json.find("\"TimeControl\":\"60+0\""), std::string::npos) << read.Json;
    EXPECT_NE(read.Json.find("\"WhiteElo\":\"1700\""), std::string::npos) << read.Json;
    // Only the start of the first clock comment is checked here; ExpectClocksReadBack checks every
    // ply.
    EXPECT_NE(read.Json.find("\"comments\":[\"[%clk 0:"), std::string::npos)
        << "the reader keeps the clocks: " << read.Json;
    ExpectClocksReadBack(sans, result);
    ExpectStoredGame(sans, result);
  }

  // Our own reader finds the same moves, and a clock after every one of them
  // that never grows beyond the one minute each side started with.
  void ExpectClocksReadBack(const std::vector<std::string> &sans, const std::string &result) {
    std::vector<TPgnGame> games;
    std::string error;
    ASSERT_TRUE(ReadPgn(ReadText(Dir + "/games.pgn"), games, error)) << error;
    ASSERT_EQ(games.size(), 1u);
    const TPgnGame &game = games[0];
    EXPECT_EQ(game.Result, result);
    ASSERT_EQ(game.Game.PlyCount, int(sans.size()));
    // Comments are indexed by ply, so each ply must carry its own clock comment, and no clock may
    // exceed 60000 ms.
    for (size_t ply = 0; ply < sans.size(); ++ply) {
      EXPECT_EQ(game.Game.Sans[ply], sans[ply]);
      const std::optional<int64_t> clock = ClockOfComment(game.Comments[ply]);
      ASSERT_TRUE(clock.has_value()) << "ply " << ply << ": " << game.Comments[ply];
      EXPECT_LE(*clock, 60000) << "ply " << ply;
    }
  }

  // The game store beside the settings file holds the game with every move.
  void ExpectStoredGame(const std::vector<std::string> &sans, const std::string &result) {
    TGameStore store;
    ASSERT_EQ(store.Open(Dir + "/games.sqlite", 0), TStoreState::Open) << store.Problem();
    // Asks for the stored games with a default filter, and exactly one game is expected.
    const auto games = StoredGames(store, {});
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].Result, result);
    // The stored PGN must match the file byte for byte.
    EXPECT_EQ(games[0].Pgn, ReadText(Dir + "/games.pgn"));
    // count(column) counts only non-null values, so the three counts give the moves, the moves
    // with a search time and the moves with a clock.
    TSqlStatement moves(store.Db().Handle(),
                        "SELECT count(*), count(think_ms), count(clock_ms) FROM moves");
    ASSERT_TRUE(moves.Step());
    EXPECT_EQ(moves.Int(0), int64_t(sans.size()));
    // The program plays White, so it makes the even-indexed plies, 0, 2 and so on. With 5 plies,
    // that is (5+1)/2 = 3 moves with a search time.
    EXPECT_EQ(moves.Int(1), int64_t(sans.size() + 1) / 2) << "each engine move has its search time";
    EXPECT_EQ(moves.Int(2), int64_t(sans.size())) << "each move has its clock";
  }
};

sparring::TSparringOptions QuickGame() {
  sparring::TSparringOptions options;
  options.StartMs = 15000; // Stockfish moves in well under a second
  options.MaxPlies = 120;
  return options;
}

// With timeseal 2, every line the server receives must be framed. The server must also have seen
// the hello and recorded no problems.
TEST_F(ComputerAccount, PlaysAFullGameOverTcpWithTimesealTwo) {
  fakefics::TFakeFicsServer server;
  sparring::TSparringPartner partner(server, QuickGame());
  WriteText(IniPath,
            ServerSection("127.0.0.1", server.Port(), 2, "secret", true) + EngineSection());
  PlayOneGame(server, partner, Options({"--headless", "--ini", IniPath}));

  const auto hello = server.WaitForHello(0);
  EXPECT_TRUE(hello.has_value());
  for (const auto &line : server.Received())
    EXPECT_TRUE(line.Framed) << line.Text;
  EXPECT_TRUE(server.Problems().empty());
}

// A killed run loses at most the move in flight; its next start closes the game.
TEST_F(ComputerAccount, AGameCutShortByAKillIsClosedAsUnfinishedAtTheNextStart) {
  fakefics::TFakeFicsServer server;
  sparring::TSparringOptions options = QuickGame();
  // A full minute on the clocks keeps the game going until the program is killed.
  options.StartMs = 60000;
  sparring::TSparringPartner partner(server, options);
  WriteText(IniPath,
            ServerSection("127.0.0.1", server.Port(), 2, "secret", true) + EngineSection());
  {
    TChild child(Program, Options({"--headless", "--ini", IniPath}));
    // Waits for move 4 to be printed, that is after three full moves, the six plies the store is
    // later expected to hold. SIGKILL then gives the program no chance to close the game.
    ASSERT_TRUE(child.WaitForOut("[game 17] 4. ", 60000)) << child.Out() << child.Err();
    child.Signal(SIGKILL);
    ASSERT_TRUE(child.Wait(10000).has_value());
  }
  // The stats run is the next start. It is expected to find the open game and close it as
  // unfinished, so the store opened afterwards has nothing left to close.
  TChild stats(Program, Options({"--ini", IniPath, "--stats"}));
  const auto code = stats.Wait(20000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << stats.Err();
  EXPECT_NE(stats.Out().find("rated blitz"), std::string::npos) << stats.Out();
  EXPECT_NE(stats.Out().find("0/0/0"), std::string::npos) << "counted, neither won nor lost";

  TGameStore store;
  ASSERT_EQ(store.Open(Dir + "/games.sqlite", 0), TStoreState::Open) << store.Problem();
  EXPECT_EQ(store.ClosedAtOpen(), 0) << "the start before this one closed it";
  const auto games = StoredGames(store, {});
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].Result, "*");
  EXPECT_EQ(games[0].Reason, "unfinished");
  TSqlStatement moves(store.Db().Handle(), "SELECT count(*) FROM moves");
  ASSERT_TRUE(moves.Step());
  EXPECT_GE(moves.Int(0), 6) << "the moves up to the kill are kept";
}

// LogUci=1 makes the program write its engine traffic to ostrel_uci.log in the test folder. The
// file is removed before and after, so only this run's lines are read.
TEST_F(ComputerAccount, PlaysOnAServerOfTheOriginalCodeWithItsClocksInSeconds) {
  fakefics::TFakeFicsServer server;
  sparring::TSparringOptions options;
  options.OriginalServer = true;
  options.StartMs = 60000;
  options.MaxPlies = 16;
  sparring::TSparringPartner partner(server, options);
  WriteText(IniPath, ServerSection("127.0.0.1", server.Port(), 0, "secret", true) +
                         EngineSection() + "LogUci=1\n");
  const std::string uciLog = Dir + "/ostrel_uci.log";
  fs::remove(uciLog);
  PlayOneGame(server, partner, Options({"--headless", "--ini", IniPath}));

  // The engine was told the server's clocks in milliseconds: a minute at the
  // first search, and never more than that.
  std::ifstream log(uciLog);
  std::vector<long long> whiteTimes;
  for (std::string line; std::getline(log, line);)
    if (const size_t at = line.find("> go wtime "); at != std::string::npos)
      whiteTimes.push_back(std::atoll(line.c_str() + at + 11));
  fs::remove(uciLog);
  ASSERT_FALSE(whiteTimes.empty());
  // The first search must get nearly the full minute in milliseconds, and no later search may get
  // more. A clock passed on in seconds would be a thousand times too small.
  EXPECT_GE(whiteTimes.front(), 55000);
  for (long long ms : whiteTimes)
    EXPECT_LE(ms, 60000);
  EXPECT_GE(whiteTimes.back(), 1000) << "the engine kept time on its clock";
}

// The program reaches the server through the fake web bridge on port 443, trusting the test
// authority named in OSTREL_CA_BUNDLE. The bridge must carry at least ten posts.
TEST_F(ComputerAccount, PlaysAFullGameThroughTheWebBridge) {
  const auto &certificates = fakebridge::TestCertificates();
  ASSERT_TRUE(certificates.Ok) << certificates.Problem;
  fakefics::TFakeFicsServer server;
  sparring::TSparringPartner partner(server, QuickGame());
  fakebridge::TFakeWebBridge bridge;
  ASSERT_TRUE(bridge.Ok());
  bridge.BridgeTo(server.Port());
  WriteText(IniPath, ServerSection(bridge.Url(), 443, 0, "secret", true) + EngineSection());
  TChildOptions options = Options({"--headless", "--ini", IniPath});
  options.Environment["OSTREL_CA_BUNDLE"] = certificates.AuthorityFile;
  PlayOneGame(server, partner, options);
  EXPECT_GE(bridge.Posts().size(), 10u);
}

// A typed "quit" in a game asks to finish it first; SIGTERM then leaves at once.
TEST_F(ComputerAccount, QuitThenSigtermInAGameSaysQuitStopsTheEngineAndKeepsTheSettings) {
  fakefics::TFakeFicsServer server;
  sparring::TSparringOptions slow;
  slow.StartMs = 60000;
  // A thousand plies keeps the game from ending during the test.
  slow.MaxPlies = 1000;
  sparring::TSparringPartner partner(server, slow);
  WriteText(IniPath,
            ServerSection("127.0.0.1", server.Port(), 2, "secret", true) + EngineSection());
  const std::string settings = ReadText(IniPath);

  TChild child(Program, Options({"--headless", "--ini", IniPath}));
  ASSERT_TRUE(WaitUntil([&] { return partner.Sans().size() >= 4; }, 60000)) << child.Err();
  // The program's only child is expected to be the engine. Its pid is kept to check that it ends
  // along with the program.
  const std::vector<int> engines = child.Children();
  ASSERT_EQ(engines.size(), 1u);
  ASSERT_TRUE(child.Write("quit\n"));
  ASSERT_TRUE(
      child.WaitForOut("-- finishing 1 game before quitting (quit again to leave now)", 10000))
      << child.Err();
  // The first quit only announces that the game will be finished; the server must not be sent quit
  // yet.
  EXPECT_FALSE(Contains(partner.Commands(), "quit"));
  child.Signal(SIGTERM);
  const auto code = child.Wait(20000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << child.Err();
  EXPECT_TRUE(WaitUntil([&] { return Contains(partner.Commands(), "quit"); }, 5000));
  EXPECT_TRUE(WaitUntil([&] { return ProcessGone(engines[0]); }, 5000)) << "the engine is left";
  // The settings file must be left byte for byte as written, and the game must still be
  // unfinished.
  EXPECT_EQ(ReadText(IniPath), settings);
  EXPECT_FALSE(partner.GameOver());
}

// The datagrams a service manager would get on its notify socket, read as
// they come: a full socket would hold the sender up.
class TNotifySocket {
public:
  // snprintf truncates a path longer than sun_path, and Bound records whether bind succeeded.
  explicit TNotifySocket(std::string path) : Path(std::move(path)) {
    Fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", Path.c_str());
    Bound = bind(Fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    // A 50 ms receive time-out lets the reader loop notice Stopping soon after the destructor sets
    // it.
    const timeval tick{0, 50'000};
    setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    // Each datagram is one message. recv returns -1 on a time-out, and that case only loops back
    // to the check.
    Reader = std::thread([this] {
      char buffer[4096];
      while (!Stopping) {
        const ssize_t got = recv(Fd, buffer, sizeof buffer, 0);
        if (got > 0) {
          std::lock_guard lock(Mutex);
          Received.emplace_back(buffer, size_t(got));
        }
      }
    });
  }
  // Stopping is set before join, so the reader leaves within one time-out. The socket is closed
  // only after the thread can no longer use it.
  ~TNotifySocket() {
    Stopping = true;
    Reader.join();
    close(Fd);
  }
  bool Bound = false;
  // Returns a copy taken under the lock, so the test can read it while the reader thread keeps
  // adding.
  std::vector<std::string> Messages() {
    std::lock_guard lock(Mutex);
    return Received;
  }

private:
  std::string Path;
  int Fd = -1;
  std::atomic<bool> Stopping{false};
  std::mutex Mutex;
  std::vector<std::string> Received;
  std::thread Reader;
};

// SIGTERM in a game, as the service manager sends it: the game is played to
// its end with no new one and no after-game command, its record is written,
// and the program ends by itself, having told the manager each step.
TEST_F(ComputerAccount, SigtermInAGameFinishesItDeclinesChallengesAndEndsAfterIt) {
  fakefics::TFakeFicsServer server;
  sparring::TSparringOptions options = QuickGame();
  options.MaxPlies = 40;
  sparring::TSparringPartner partner(server, options);
  WriteText(IniPath, ServerSection("127.0.0.1", server.Port(), 2, "secret", true) +
                         EngineSection() + "AfterGame=seek 1 0\n");
  TNotifySocket manager(Dir + "/notify");
  ASSERT_TRUE(manager.Bound);
  TChildOptions childOptions = Options({"--headless", "--ini", IniPath});
  childOptions.Environment["NOTIFY_SOCKET"] = Dir + "/notify";
  // WATCHDOG_USEC of 200000 µs turns on watchdog messages, and at least two are expected during
  // the run.
  childOptions.Environment["WATCHDOG_USEC"] = "200000";

  TChild child(Program, childOptions);
  ASSERT_TRUE(WaitUntil([&] { return partner.Sans().size() >= 2; }, 60000))
      << child.Out() << child.Err();
  child.Signal(SIGTERM);
  ASSERT_TRUE(
      child.WaitForOut("-- finishing 1 game before quitting (quit again to leave now)", 10000))
      << child.Err();
  // A challenge that arrives while the game is being finished must be declined, not accepted.
  ASSERT_TRUE(server.SendLine("Challenge: Carl (1500) OstrelBot (1700) unrated blitz 1 0."));
  EXPECT_TRUE(WaitUntil([&] { return Contains(partner.Commands(), "decline Carl"); }, 10000));
  const auto code = child.Wait(120000);
  ASSERT_TRUE(code.has_value()) << "the program did not end after its game";
  EXPECT_EQ(*code, 0) << child.Err();
  EXPECT_TRUE(partner.GameOver());
  EXPECT_FALSE(Contains(partner.Commands(), "seek 1 0"));
  const TPgnRead read = ReadPgnIndependently(Dir + "/games.pgn");
  ASSERT_TRUE(read.Ok) << read.Json;
  EXPECT_NE(read.Json.find("\"games\":1"), std::string::npos) << read.Json;

  const std::vector<std::string> told = manager.Messages();
  // Gives the index of the first matching message, or told.size() when none matches. A missing
  // message therefore counts as after all others, so an order check fails when its earlier message
  // is missing. STOPPING=1 is required separately.
  const auto at = [&](const std::string &message) {
    return std::find(told.begin(), told.end(), message) - told.begin();
  };
  std::string all;
  for (const std::string &message : told)
    all += message + "\n";
  EXPECT_LT(at("READY=1"), at("STATUS=playing Sparring, game 17")) << all;
  EXPECT_LT(at("STATUS=playing Sparring, game 17"), at("STOPPING=1")) << all;
  EXPECT_LT(at("STATUS=finishing 1 game"), at("STOPPING=1")) << all;
  EXPECT_LT(at("STOPPING=1"), std::ptrdiff_t(told.size())) << all;
  EXPECT_GE(std::count(told.begin(), told.end(), "WATCHDOG=1"), 2) << all;
}

// A server that stops reading: a long paste must neither freeze the program
// nor keep SIGTERM from ending it.
TEST_F(HeadlessProgram, SigtermEndsItWhileTheServerTakesNothingOfALongPaste) {
  std::signal(SIGPIPE, SIG_IGN); // the paste may meet a program that has ended
  fakefics::TFakeFicsServer server;
  server.ScriptLogin("OstrelBot", "secret");
  WriteText(IniPath, ServerSection("127.0.0.1", server.Port(), 0, "secret", false));
  TChild child(Program, Options({"--headless", "--ini", IniPath}));
  ASSERT_TRUE(child.WaitForOut("Starting FICS session as OstrelBot", 10000)) << child.Err();
  // From here on the server takes nothing more, so the program's writes to it back up.
  server.Stall();

  // Far more than the socket buffers of both ends take.
  std::string paste;
  // 12000 lines of 1008 bytes each, about 12 MB.
  for (int i = 0; i < 12000; ++i)
    paste += "finger " + std::string(1000, 'x') + "\n";
  // The write runs on its own thread because Write may block while the program is not reading. 30
  // s is allowed for the program to take all of it.
  auto typing = std::async(std::launch::async, [&] { return child.Write(paste); });
  const bool taken = typing.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  child.Signal(SIGTERM);
  const auto code = child.Wait(5000);
  // If SIGTERM did not end the program, SIGKILL does. Its input pipe then closes, and with SIGPIPE
  // ignored a blocked Write returns with an error.
  if (!code) {
    child.Signal(SIGKILL);
    child.Wait(5000);
  }
  // The future must finish before the test returns, since its lambda holds a reference to child.
  typing.wait();
  EXPECT_TRUE(taken) << "the program stopped reading its input";
  ASSERT_TRUE(code.has_value()) << "SIGTERM did not end the program within 5 s";
  EXPECT_EQ(*code, 0) << child.Err();
}

// ---------------------------------------------------------------------------
// The password and the console

TEST_F(HeadlessProgram, PasswordTypedAtTheTerminalIsStoredProtectedOnly) {
  fakefics::TFakeFicsServer server;
  server.ScriptLogin("OstrelBot", "s3cr3t-word");
  WriteText(IniPath,
            ServerSection("127.0.0.1", server.Port(), 0, "", false) + "Log=connection.log\n");
  {
    TChildOptions options = Options({"--headless", "--ini", IniPath});
    // A pseudo-terminal as standard input lets the program ask for the password on its error
    // stream.
    options.Terminal = true;
    TChild child(Program, options);
    ASSERT_TRUE(child.WaitForErr("Password for OstrelBot", 10000)) << child.Err();
    ASSERT_TRUE(child.Write("s3cr3t-word\n"));
    ASSERT_TRUE(child.WaitForOut("Starting FICS session as OstrelBot", 10000)) << child.Out();
    // The stored password is expected to carry the dpapi: prefix instead of the plain text.
    ASSERT_TRUE(WaitUntil(
        [&] { return ReadText(IniPath).find("Password=dpapi:") != std::string::npos; }, 10000))
        << ReadText(IniPath);
    child.Signal(SIGTERM);
    ASSERT_EQ(child.Wait(20000), std::optional<int>(0));
    // No output stream, the settings file or the connection log may hold any part of the password.
    // The log must still show the login name, which proves that the search ran over real content.
    for (const std::string &text :
         {child.Out(), child.Err(), ReadText(IniPath), ReadText(Dir + "/connection.log")})
      EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
    EXPECT_NE(ReadText(Dir + "/connection.log").find("OstrelBot"), std::string::npos);
  }
  // The next run logs in with the stored password and takes commands from a pipe.
  TChild child(Program, Options({"--headless", "--ini", IniPath}));
  ASSERT_TRUE(child.WaitForOut("Starting FICS session as OstrelBot", 10000)) << child.Err();
  ASSERT_TRUE(child.Write("finger\n"));
  ASSERT_TRUE(child.WaitForOut("> finger", 10000)) << child.Out();
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (const auto &line : server.Received())
          if (line.Text == "finger")
            return true;
        return false;
      },
      5000));
  // SIGINT is expected to end the program with code 0, just as SIGTERM does.
  child.Signal(SIGINT);
  EXPECT_EQ(child.Wait(20000), std::optional<int>(0));
}

// With no password in the settings and a pipe for input, the program must not wait for input. It
// must end with code 1 and say why.
TEST_F(HeadlessProgram, WithoutAStoredPasswordOrATerminalItSaysSoAndEnds) {
  fakefics::TFakeFicsServer server;
  server.ScriptLogin("OstrelBot", "s3cr3t-word");
  WriteText(IniPath, ServerSection("127.0.0.1", server.Port(), 0, "", false));
  TChild child(Program, Options({"--headless", "--ini", IniPath}));
  const auto code = child.Wait(20000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);
  EXPECT_NE(child.Err().find("no password stored and no terminal to ask on"), std::string::npos)
      << child.Err();
}

} // namespace
