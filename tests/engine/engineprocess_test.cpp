// The engine object with real child processes: the fake engines of the test
// support and a few system programs.

#include "base/clock.h"
#include "engine/uciengine.h"
#include "tempdir.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string FakeEngine = OSTREL_FAKE_ENGINE;
constexpr int64_t PatienceMs = 20'000;

// One folder for the whole test process, made at first use.
const TTempDir &ScriptFolder() {
  static const TTempDir folder;
  return folder;
}

// A wrapper script, because the engine setting holds a path without
// arguments: each behaviour of the fake gets a program of its own.
std::string FakeWith(const std::string &mode) {
  // The script is written only when it is missing, so later calls for the same mode reuse it. exec
  // replaces the shell, which makes the engine's child process the fake engine itself, and a "pid"
  // question answers with that process's id. owner_all gives the owner read, write and run rights.
  const std::filesystem::path script = ScriptFolder().File(mode + ".sh");
  if (!std::filesystem::exists(script)) {
    std::ofstream(script) << "#!/bin/sh\nexec '" << FakeEngine << "' " << mode << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }
  return script.string();
}

// Checks the condition at least once, then sleeps 1 ms between checks. It gives up once more than
// timeoutMs have passed on TickMs, so a replaced clock changes how long it waits.
bool WaitUntil(const std::function<bool()> &condition, int64_t timeoutMs = PatienceMs) {
  const int64_t start = TickMs();
  while (!condition()) {
    if (TickMs() - start > timeoutMs)
      return false;
    SleepMs(1);
  }
  return true;
}

// Reads lines until one starts with prefix; that line, or empty on time-out.
std::string ReadUntil(TEngine &engine, const std::string &prefix) {
  // Lines that do not match are read and thrown away, so they are gone for any later ReadUntil.
  std::string found;
  WaitUntil([&] {
    engine.Poll();
    std::string line;
    while (engine.ReadLine(line)) {
      if (line.rfind(prefix, 0) == 0) {
        found = line;
        return true;
      }
    }
    return false;
  });
  return found;
}

pid_t AskPid(TEngine &engine) {
  engine.Send("pid");
  const std::string line = ReadUntil(engine, "pid ");
  // The number after "pid " is read by stoi; a time-out gives -1.
  return line.empty() ? -1 : std::stoi(line.substr(4));
}

// Gone for good: neither running nor left as a zombie of ours.
bool ProcessGone(pid_t pid) {
  // Signal 0 only tests whether the process exists. A zombie still exists, so this stays false
  // until the process has also been reaped.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Dead, though maybe still a zombie of a parent that is not us.
bool ProcessDead(pid_t pid) {
  // The state letter follows ") " after the command name. rfind is used because the name itself
  // may contain ')'. A missing stat file counts as dead.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text))
    return true;
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

std::string ReadFile(const std::string &path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string LogPath() {
  // One log per test, named after the current test, in the temporary folder.
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  return (std::filesystem::temp_directory_path() /
          (std::string("ostrel_proc_") + info->name() + ".log"))
      .string();
}

TEST(EngineProcess, TalksToAWellBehavedEngineAndLeavesNothingBehind) {
  // Before the handshake, Name is the program's file name; after uciok it is the name the engine
  // reports. Stop must end the child and reap it, so none of the process is left.
  TEngine engine;
  ASSERT_TRUE(engine.Start(FakeEngine));
  EXPECT_EQ(engine.Name(), "ostrel_fake_engine");
  ASSERT_TRUE(engine.WaitUciOk(PatienceMs));
  EXPECT_EQ(engine.Name(), "Fake Engine 1.0");
  ASSERT_EQ(engine.OptionCount(), 5);
  EXPECT_EQ(engine.GetOption(engine.FindOption("style")).Vars.size(), 3u);
  EXPECT_TRUE(engine.WaitReady(PatienceMs));
  engine.Send("go wtime 1000 btime 1000 winc 0 binc 0");
  EXPECT_EQ(ReadUntil(engine, "bestmove"), "bestmove e2e4 ponder e7e5");
  engine.Send("stderr");
  EXPECT_EQ(ReadUntil(engine, "to "), "to stderr");
  const pid_t pid = AskPid(engine);
  ASSERT_GT(pid, 0);
  engine.Stop();
  EXPECT_FALSE(engine.Running());
  EXPECT_TRUE(ProcessGone(pid));
}

TEST(EngineProcess, RunsInTheProgramsFolderWithOnlyThePipes) {
  const std::filesystem::path program(FakeEngine);
  const std::filesystem::path previous = std::filesystem::current_path();
  // A descriptor of ours that is not close-on-exec must not reach the engine.
  const int stray = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 0);
  // The engine is started by a relative path from the folder two levels up, and the working folder
  // is restored right after Start. The child must nevertheless run in the folder that holds the
  // program.
  std::filesystem::current_path(program.parent_path().parent_path());
  TEngine engine;
  const bool started =
      engine.Start((program.parent_path().filename() / program.filename()).string());
  std::filesystem::current_path(previous);
  ::close(stray);
  ASSERT_TRUE(started);
  engine.Send("cwd");
  EXPECT_EQ(ReadUntil(engine, "cwd "),
            "cwd " + std::filesystem::canonical(program.parent_path()).string());
  engine.Send("fds");
  EXPECT_EQ(ReadUntil(engine, "fds"), "fds 0 1 2");
}

TEST(EngineProcess, ProgramWithoutFolderIsLookedUpInPath) {
  TEngine engine;
  ASSERT_TRUE(engine.Start("cat"));
  EXPECT_EQ(engine.Name(), "cat");
  engine.Send("hello");
  EXPECT_EQ(ReadUntil(engine, "hel"), "hello");
  // cat echoes "quit" rather than ending: no need to wait for the kill.
  TManualClock clock(TickMs()); // continues the real clock the engine started on
  TScopedClock scope(clock);
  engine.Stop();
}

TEST(EngineProcess, EngineNamedBareIsFoundOnATemporaryPath) {
  namespace fs = std::filesystem;
  // PATH is set so that its first entry does not exist and the symlink is found in the second.
  // Name comes from the link's name until the handshake. The engine's block ends before PATH is
  // restored.
  const fs::path dir = ScriptFolder().File("path");
  fs::create_directories(dir);
  fs::create_symlink(FakeEngine, dir / "fakefish");
  const char *oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", ("/nonexistent:" + dir.string()).c_str(), 1);
  {
    TEngine engine;
    ASSERT_TRUE(engine.Start("fakefish"));
    EXPECT_EQ(engine.Name(), "fakefish");
    EXPECT_TRUE(engine.WaitUciOk(PatienceMs));
    EXPECT_EQ(engine.Name(), "Fake Engine 1.0");
    engine.Stop();
    EXPECT_FALSE(TEngine().Start("no-such-engine-anywhere"));
  }
  ::setenv("PATH", savedPath.c_str(), 1);
  fs::remove_all(dir);
}

TEST(EngineProcess, ProgramThatCannotStartGivesTheSystemsReason) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string plain = (dir / "ostrel_not_a_program.txt").string();
  std::ofstream(plain) << "text\n";
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {"/nonexistent/engine", "No such file or directory"},
      {"no-such-engine-in-path", "No such file or directory"},
      {"", "No such file or directory"},
      {plain, "Permission denied"},
      {dir.string(), "Permission denied"},
  };
  // Each Start failure has to write the system's error text to the log. The engine is destroyed at
  // the end of the inner block before the log is read. An empty path gives "No such file or
  // directory", while a plain text file and a directory give "Permission denied".
  const std::string log = LogPath();
  for (const Case &c : cases) {
    {
      TEngine engine(log);
      EXPECT_FALSE(engine.Start(c.path)) << c.path;
      EXPECT_FALSE(engine.Running());
    }
    EXPECT_THAT(ReadFile(log), HasSubstr("# cannot start: " + c.reason + "\n")) << c.path;
  }
}

TEST(EngineProcess, EngineThatNeverAnswersUciokTimesOut) {
  TEngine engine;
  ASSERT_TRUE(engine.Start(FakeWith("silent")));
  {
    TManualClock clock(TickMs());
    TScopedClock scope(clock);
    const int64_t before = TickMs();
    EXPECT_FALSE(engine.WaitUciOk(10'000));
    EXPECT_GE(TickMs() - before, 10'000);
  }
  // A handshake that times out does not end the process.
  EXPECT_TRUE(engine.Running());
}

TEST(EngineProcess, EngineThatExitsDuringTheHandshakeFailsAtOnce) {
  TEngine engine;
  ASSERT_TRUE(engine.Start(FakeWith("exit-on-uci")));
  const int64_t before = TickMs();
  // The child leaving has to end the wait well inside the 60 s limit, so the test requires less
  // than 30 s.
  EXPECT_FALSE(engine.WaitUciOk(60'000));
  EXPECT_LT(TickMs() - before, 30'000);
  EXPECT_FALSE(engine.Running());
}

TEST(EngineProcess, EngineThatIgnoresQuitIsKilled) {
  const std::string log = LogPath();
  pid_t pid = -1;
  {
    TEngine engine(log);
    ASSERT_TRUE(engine.Start(FakeWith("ignore-quit")));
    ASSERT_TRUE(engine.WaitUciOk(PatienceMs));
    pid = AskPid(engine);
    ASSERT_GT(pid, 0);
    TManualClock clock(TickMs());
    TScopedClock scope(clock);
    const int64_t before = TickMs();
    // Stop first sends quit. It kills the child only after QuitGraceMs, and "# stop" is the log's
    // last line, written after the kill.
    engine.Stop();
    EXPECT_GE(TickMs() - before, TEngine::QuitGraceMs);
    EXPECT_FALSE(engine.Running());
  }
  EXPECT_TRUE(ProcessGone(pid));
  const std::string text = ReadFile(log);
  EXPECT_THAT(text, HasSubstr(" > quit\n"));
  EXPECT_THAT(text, HasSubstr(" # engine killed\n"));
  EXPECT_THAT(text, ::testing::EndsWith(" # stop\n"));
}

TEST(EngineProcess, LinesEndedByCarriageReturnAndSplitLines) {
  TEngine engine;
  ASSERT_TRUE(engine.Start(FakeWith("crlf")));
  ASSERT_TRUE(engine.WaitUciOk(PatienceMs));
  EXPECT_EQ(engine.Name(), "Fake Engine 1.0");
  EXPECT_EQ(engine.GetOption(engine.FindOption("Style")).Vars.back(), "Risky");
  // In crlf mode the engine ends lines with a carriage return. "partial" makes it send half a line
  // and "finish" the rest, so ReadLine has to join the two halves into one line.
  engine.Send("partial");
  engine.Send("finish");
  EXPECT_EQ(ReadUntil(engine, "info"), "info depth 7 nodes 5");
}

TEST(EngineProcess, FloodingEngineIsReadWithoutLosingAByte) {
  TEngine engine;
  ASSERT_TRUE(engine.Start(FakeWith("flood")));
  engine.Send("go infinite");
  int64_t expected = 0;
  bool inOrder = true;
  // Flood lines carry node counts 0, 1, 2 and so on, with a fixed PV. A lost, doubled or reordered
  // line breaks the run of expected values.
  const bool enough = WaitUntil([&] {
    engine.Poll();
    std::string line;
    while (engine.ReadLine(line)) {
      TUciInfo info;
      if (!ParseInfoLine(line, info) || info.HasScore)
        continue; // the line before the flood
      inOrder = inOrder && info.Nodes == expected && info.PV == "e2e4 e7e5 g1f3 b8c6";
      ++expected;
    }
    return expected >= 100'000;
  });
  EXPECT_TRUE(enough) << expected;
  EXPECT_TRUE(inOrder);
  engine.Stop();
  EXPECT_FALSE(engine.Running());
}

TEST(EngineProcess, EngineThatCrashesMidSearchIsCollected) {
  TEngine engine;
  ASSERT_TRUE(engine.Start(FakeWith("crash")));
  ASSERT_TRUE(engine.WaitUciOk(PatienceMs));
  const pid_t pid = AskPid(engine);
  ASSERT_GT(pid, 0);
  engine.Send("go wtime 1000 btime 1000 winc 0 binc 0");
  // The crash must be noticed and the process reaped. Send and Stop afterwards only have to return
  // on an engine that is no longer there.
  EXPECT_TRUE(WaitUntil([&] { return !engine.Running(); }));
  EXPECT_TRUE(ProcessGone(pid));
  engine.Send("isready");
  engine.Stop();
}

// The engine dies with the program even when the program is killed and gets
// no chance to stop it.
TEST(EngineProcess, EngineDiesWithAKilledProgram) {
  // The forked child starts the engine, sends its pid through the pipe and then waits forever. The
  // parent SIGKILLs the child and reaps it. ProcessDead is used rather than ProcessGone because
  // the orphaned engine's zombie belongs to another parent.
  const std::string script = FakeWith("ignore-quit"); // the killed child cannot clean it up
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    ::close(report[0]);
    TEngine engine;
    pid_t pid = -1;
    if (engine.Start(script))
      pid = AskPid(engine);
    // On a short write the child leaves with _exit, so nothing inherited from the test process
    // runs in it.
    if (::write(report[1], &pid, sizeof pid) != sizeof pid)
      ::_exit(1);
    for (;;)
      ::pause();
  }
  ::close(report[1]);
  pid_t enginePid = -1;
  const ssize_t got = ::read(report[0], &enginePid, sizeof enginePid);
  ::close(report[0]);
  ::kill(program, SIGKILL);
  ::waitpid(program, nullptr, 0);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof enginePid));
  ASSERT_GT(enginePid, 0);
  EXPECT_TRUE(WaitUntil([&] { return ProcessDead(enginePid); }));
}

} // namespace
