/*
 * These tests drive a TIcsSession against a fake FICS server over loopback TCP, polling it as a
 * main loop would. They check what the server received, what the console and chat tabs show, and
 * which states and callbacks fired. The cases cover logins with guests, stored and typed
 * passwords, timeseal, and the set-up commands. They also cover reconnect timing, user
 * disconnects, alerts, hidden answers, chat routing, games, adjourned resumes and own remarks. The
 * SessionTest fixture owns one server and one session, and tests needing other settings build
 * their own pair. Timing tests install a TManualClock through TScopedClock, so delays pass only
 * when the test advances it.
 */
#include "base/clock.h"
#include "chess/fen.h"
#include "chess/notation.h"
#include "demo/challengeline.h"
#include "demo/fakefics.h"
#include "demo/ficsscenes.h"
#include "ics/session.h"
#include "wait.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

using fakefics::OpeningBoards;
using fakefics::TBoardLine;
using fakefics::TFakeFicsServer;

// These are the set-up commands the tests expect after each login, in this order. Whole received
// lists are compared against them, so changing the order or count breaks several tests.
const std::vector<std::string> SetupLines = {
    "iset nowrap 1", "iset ms 1",  "iset seekremove 1", "iset seekinfo 1",
    "set style 12",  "set bell 0", "set width 240",     "set interface Ostrel ICS"};

// head is taken by value, so nested calls build expected lists without touching SetupLines.
std::vector<std::string> Concat(std::vector<std::string> head,
                                const std::vector<std::string> &tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// A session pointed at a fake server, polled the way the main loop does.
class SessionTest : public ::testing::Test {
protected:
  // Each state the session reports through OnStateChange is appended to States in order, and the
  // tests read its last entry.
  SessionTest() {
    Session.Address.Host = "127.0.0.1";
    Session.Address.Port = Server.Port();
    Session.OnStateChange = [this] { States.push_back(Session.State); };
  }

  // Polls until done() holds; the wait is bounded by real time.
  bool PollUntil(const std::function<bool()> &done) {
    return testsupport::WaitUntil(done, [this] { Session.Poll(); });
  }

  bool ConsoleHas(const std::string &text) const {
    const auto &lines = Session.Chats[0]->Lines;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const TChatLine &line) { return line.Text == text; });
  }
  // The line is compared from position 0 over prefix.size() characters, so a line shorter than
  // prefix just fails to match.
  int ConsoleCount(const std::string &prefix) const {
    const auto &lines = Session.Chats[0]->Lines;
    return int(std::count_if(lines.begin(), lines.end(), [&](const TChatLine &line) {
      return line.Text.compare(0, prefix.size(), prefix) == 0;
    }));
  }
  bool WaitConsole(const std::string &text) {
    return PollUntil([&] { return ConsoleHas(text); });
  }

  // The commands the server got, in order, from the first connection on.
  std::vector<std::string> Received() const {
    // Only the texts are kept, so tests can compare received lines with plain string vectors.
    std::vector<std::string> texts;
    for (const auto &line : Server.Received())
      texts.push_back(line.Text);
    return texts;
  }
  bool WaitReceived(size_t count) {
    return PollUntil([&] { return Server.Received().size() >= count; });
  }

  void LogInAsGuest(const std::string &handle = "GuestQBCD") {
    Server.ScriptLogin(handle, "");
    Session.ConnectNow();
    ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
    // Ten lines: guest, the empty line and the eight set-up commands, since a guest sends no
    // resume.
    ASSERT_TRUE(WaitReceived(10));
  }
  void LogInAs(const std::string &handle) {
    Server.ScriptLogin(handle, "secret");
    Session.Address.Login = handle;
    Session.Address.Password = "secret";
    Session.ConnectNow();
    ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
    // Eleven lines: the handle, the password, the eight set-up commands and resume.
    ASSERT_TRUE(WaitReceived(11));
  }
  // This is the host:port form that the first console notice prints, while the status text shows
  // the host only.
  std::string Address() const { return "127.0.0.1:" + std::to_string(Server.Port()); }

  TFakeFicsServer Server;
  TIcsSession Session;
  std::vector<TSessionState> States;
};

TEST_F(SessionTest, GuestLoginLearnsItsHandleFromTheServer) {
  struct TCase {
    const char *Login;
    bool Guest;
  };
  // An empty login, and a named login with Guest set, both log in as guest. In both cases the
  // handle the server assigns becomes ServerHandle, not the login.
  for (const TCase c : {TCase{"", false}, TCase{"Anna", true}}) {
    SCOPED_TRACE(c.Login);
    TFakeFicsServer server;
    server.ScriptLogin("GuestQBCD", "");
    TIcsSession session;
    session.Address.Host = "127.0.0.1";
    session.Address.Port = server.Port();
    session.Address.Login = c.Login;
    session.Guest = c.Guest;
    std::vector<TSessionState> states;
    session.OnStateChange = [&] { states.push_back(session.State); };
    session.ConnectNow();
    // The status already reads connecting right after ConnectNow, before any Poll.
    EXPECT_EQ(session.StatusText(), "connecting to 127.0.0.1");
    // The result of the wait is ignored, and the ASSERT on State below stops the case if the wait
    // ran out.
    testsupport::WaitUntil(
        [&] { return session.State == ssOnline && server.Received().size() >= 10; },
        [&] { session.Poll(); });
    ASSERT_EQ(session.State, ssOnline);
    EXPECT_EQ(session.ServerHandle, "GuestQBCD");
    EXPECT_EQ(session.StatusText(), "GuestQBCD @ 127.0.0.1");
    // One change is reported per step, and no extra state appears between connecting and online.
    EXPECT_EQ(states, (std::vector<TSessionState>{ssConnecting, ssLoggingIn, ssOnline}));
    std::vector<std::string> received;
    for (const auto &line : server.Received())
      received.push_back(line.Text);
    EXPECT_EQ(received, Concat({"guest", ""}, SetupLines)) << "a guest sends no resume";
    EXPECT_FALSE(session.PasswordToSave);
    const auto &console = session.Console().Lines;
    // The first console line carries host and port, and the second confirms the connection.
    EXPECT_EQ(console.front().Text, "-- connecting to 127.0.0.1:" + std::to_string(server.Port()));
    EXPECT_EQ(console[1].Text, "-- connected");
  }
}

TEST_F(SessionTest, StoredPasswordLogsInWithSetupAndResume) {
  LogInAs("Anna");
  EXPECT_EQ(Received(), Concat(Concat({"Anna", "secret"}, SetupLines), {"resume"}));
  EXPECT_EQ(Session.ServerHandle, "Anna");
  EXPECT_FALSE(Session.PasswordToSave) << "a stored password needs no storing";
}

TEST_F(SessionTest, TimesealLoginShowsTheVersion) {
  Server.ScriptLogin("Anna", "secret");
  Session.Address.Login = "Anna";
  Session.Address.Password = "secret";
  Session.Address.Timeseal = TTimeseal::V2;
  Session.ConnectNow();
  ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
  EXPECT_TRUE(ConsoleHas("-- connecting to " + Address() + " (timeseal v2)"));
  // The fake server recorded no problems with the timeseal v2 exchange.
  EXPECT_TRUE(Server.Problems().empty());
}

TEST_F(SessionTest, TypedPasswordIsAskedOnceAndStoredAfterAcceptance) {
  TManualClock clock;
  TScopedClock scoped(clock);
  // The process id keeps parallel runs from sharing a log file, and a leftover file from before is
  // removed first.
  const std::string logName =
      ::testing::TempDir() + "/ostrel_session_" + std::to_string(::getpid()) + ".log";
  std::remove(logName.c_str());
  ASSERT_TRUE(Session.SetLogFile(logName));
  Server.ScriptLogin("Anna", "secret");
  // The server refuses wrong before the scripted password is accepted, so the prompt must come a
  // second time.
  fakefics::ScriptRefusedPassword(Server, "wrong");
  Session.Address.Login = "Anna";
  std::vector<std::string> prompts;
  std::vector<bool> flaggedAtPrompt;
  // Each prompt is recorded along with whether PasswordToSave was already set at that moment. The
  // first answer is wrong and every later one is secret.
  Session.OnPasswordPrompt = [&](const std::string &prompt, std::string &password) {
    prompts.push_back(prompt);
    flaggedAtPrompt.push_back(Session.PasswordToSave);
    password = prompts.size() == 1 ? "wrong" : "secret";
    return true;
  };
  Session.ConnectNow();
  ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
  EXPECT_EQ(prompts, (std::vector<std::string>{"Password for Anna at 127.0.0.1",
                                               "Password for Anna at 127.0.0.1"}))
      << "a refused password is asked for again, not resent";
  // The flag is false at both prompts and becomes true only once the server accepts secret.
  EXPECT_EQ(flaggedAtPrompt, (std::vector<bool>{false, false}));
  EXPECT_TRUE(Session.PasswordToSave);
  EXPECT_EQ(Session.Address.Password, "secret");
  // Thirteen lines: Anna, wrong, Anna, secret, the eight set-up commands and resume.
  ASSERT_TRUE(WaitReceived(13));
  EXPECT_EQ(Received(),
            Concat(Concat({"Anna", "wrong", "Anna", "secret"}, SetupLines), {"resume"}));

  // The window stores it and clears the flag; had the user not stored it,
  // a reconnect in this run still does not ask again.
  Session.PasswordToSave = false;
  // Address.Password is cleared, yet the reconnect below sends secret without a third prompt, so
  // the session keeps the accepted password elsewhere for this run.
  Session.Address.Password.clear();
  Server.Drop();
  ASSERT_TRUE(WaitConsole("-- connecting again in 5 s (Disconnect: not to)"));
  // The manual clock is moved exactly to the announced 5 s, and without this the retry never
  // fires.
  clock.Advance(5000);
  ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
  EXPECT_EQ(prompts.size(), 2u);
  ASSERT_TRUE(WaitReceived(24));
  // The second login starts at index 13 with Anna, so secret is at 14; 13 + 11 password-login
  // lines gives 24.
  EXPECT_EQ(Received()[14], "secret");

  // Neither the console nor the log may hold any password, while the > Anna check shows that sent
  // lines are logged.
  for (const TChatLine &line : Session.Console().Lines)
    EXPECT_EQ(line.Text.find("secret"), std::string::npos) << line.Text;
  Session.Disconnect();
  std::ifstream file(logName, std::ios::binary);
  std::stringstream log;
  log << file.rdbuf();
  EXPECT_NE(log.str().find("> Anna"), std::string::npos) << "the log is written at all";
  EXPECT_EQ(log.str().find("secret"), std::string::npos);
  EXPECT_EQ(log.str().find("wrong"), std::string::npos);
  Session.SetLogFile("");
  std::remove(logName.c_str());
}

TEST_F(SessionTest, CancelledPasswordDisconnects) {
  Server.ScriptLogin("Anna", "secret");
  Session.Address.Login = "Anna";
  Session.OnPasswordPrompt = [](const std::string &, std::string &) { return false; };
  Session.ConnectNow();
  ASSERT_TRUE(WaitConsole("-- disconnected"));
  EXPECT_EQ(Session.State, ssOffline);
  EXPECT_FALSE(Session.IsReconnectPending());
  ASSERT_TRUE(Server.WaitForClientGone());
  // Cancelling the prompt sends quit right after the login name, with no password, and no
  // reconnect is scheduled.
  EXPECT_EQ(Received(), (std::vector<std::string>{"Anna", "quit"}));
}

TEST_F(SessionTest, LostConnectionIsRetriedWithGrowingDelays) {
  TManualClock clock;
  TScopedClock scoped(clock);
  LogInAsGuest();
  const int livePort = Session.Address.Port;
  // Aiming at an unused port makes each retry fail, which produces the next, longer delay notice.
  Session.Address.Port = fakefics::UnusedLoopbackPort();
  Server.Drop();
  ASSERT_TRUE(WaitConsole("-- connection closed"));
  ASSERT_TRUE(WaitConsole("-- connecting again in 5 s (Disconnect: not to)"));
  EXPECT_EQ(Session.StatusText(), "offline, connecting again soon");
  EXPECT_EQ(States.back(), ssOffline);

  // Counting starts from the notices already shown, so each retry must add exactly one.
  int attempts = ConsoleCount("-- connecting to ");
  int delay = 5;
  // Each pass checks the session is still offline at delay − 1 ms and tries at the full delay. The
  // failed try then announces the next delay, so the delays run 5, 10, 20, 30, 60, 60: 60 s is the
  // ceiling.
  for (int next : {10, 20, 30, 60, 60}) {
    SCOPED_TRACE(next);
    clock.Advance(delay * 1000 - 1);
    Session.Poll();
    EXPECT_EQ(Session.State, ssOffline) << "not before its time";
    clock.Advance(1);
    Session.Poll();
    EXPECT_EQ(ConsoleCount("-- connecting to "), ++attempts);
    char notice[64];
    std::snprintf(notice, sizeof notice, "-- connecting again in %d s (Disconnect: not to)", next);
    // Every connect notice, the first login's included, pairs with one connecting again notice
    // once that attempt's failure is handled through Poll.
    ASSERT_TRUE(PollUntil([&] { return ConsoleCount("-- connecting again") == attempts; }));
    EXPECT_EQ(Session.Console().Lines.back().Text, notice);
    delay = next;
  }

  // A successful login starts the series over.
  Session.Address.Port = livePort;
  // 60 s is the last announced delay, and by then the live port is restored, so this retry
  // succeeds.
  clock.Advance(60000);
  ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
  // A successful login resets the retry count to zero.
  EXPECT_EQ(Session.ReconnectCount, 0);
  Server.Drop();
  // Earlier 5 s notices are counted first, so a new one proves the series restarted at 5 s after
  // this drop.
  const int fives = ConsoleCount("-- connecting again in 5 s");
  ASSERT_TRUE(PollUntil([&] { return ConsoleCount("-- connecting again in 5 s") > fives; }));
}

TEST_F(SessionTest, UserConnectAndDisconnectDuringAScheduledReconnect) {
  TManualClock clock;
  TScopedClock scoped(clock);
  LogInAsGuest();
  Server.Drop();
  ASSERT_TRUE(PollUntil([&] { return Session.IsReconnectPending(); }));
  const size_t lines = Session.Console().Lines.size();
  // Cancelling a pending retry writes exactly one line, and the status drops the connecting again
  // soon part.
  Session.Disconnect();
  EXPECT_FALSE(Session.IsReconnectPending());
  EXPECT_EQ(Session.Console().Lines.size(), lines + 1);
  EXPECT_EQ(Session.Console().Lines.back().Text, "-- not connecting again");
  EXPECT_EQ(Session.StatusText(), "offline");

  // Lost again, and this time the user connects at once.
  Session.ConnectNow();
  ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
  Session.Address.Port = fakefics::UnusedLoopbackPort();
  Server.Drop();
  ASSERT_TRUE(PollUntil([&] { return Session.IsReconnectPending(); }));
  // The first retry fails on the unused port and schedules the next one at 10 s.
  clock.Advance(5000);
  ASSERT_TRUE(WaitConsole("-- connecting again in 10 s (Disconnect: not to)"));
  Session.Address.Port = Server.Port();
  Session.ConnectNow();
  // A user connect during a pending retry resets the count at once, before any poll.
  EXPECT_EQ(Session.ReconnectCount, 0);
  ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
}

TEST_F(SessionTest, FailedFirstAttemptIsNotRetried) {
  Session.Address.Port = fakefics::UnusedLoopbackPort();
  Session.ConnectNow();
  // A failure on the very first connect gives one error and a closed notice but schedules no
  // retry.
  ASSERT_TRUE(PollUntil([&] { return Session.State == ssOffline; }));
  EXPECT_EQ(ConsoleCount("-- error: "), 1);
  EXPECT_TRUE(ConsoleHas("-- connection closed"));
  EXPECT_EQ(ConsoleCount("-- connecting again"), 0);
  EXPECT_FALSE(Session.IsReconnectPending());
  Session.SendCommand("finger", true);
  // A command offline is not sent and is answered in the console.
  EXPECT_EQ(Session.Console().Lines.back().Text, "-- not connected");
}

TEST(SessionAlerts, ErrorsTheUserMustSeeAreAlertsAsWell) {
  struct TCase {
    const char *Name;
    std::function<void(TFakeFicsServer &, TIcsSession &)> Arrange;
    std::string Alert; // its beginning
  };
  // Each case arranges one failure that must raise exactly one alert, and the alert must also
  // appear in the console prefixed with --.
  const TCase cases[] = {
      {"a refused connection",
       [](TFakeFicsServer &, TIcsSession &session) {
         session.Address.Port = fakefics::UnusedLoopbackPort();
       },
       "error: cannot connect to 127.0.0.1:"},
      {"a refused login name",
       [](TFakeFicsServer &server, TIcsSession &) {
         // This selects the fake's original-code dialect, whose greeting and reply refuse the
         // handle.
         server.SetOriginalServer(true, 20);
         server.SetGreeting("Welcome\n\rlogin: ");
         server.Reply("Anna", "\"Anna\" is not a valid handle.\n\rlogin: ");
       },
       "the server refused the login name \"Anna\"; not sending it again"},
      {"a refused password that is not typed again",
       [](TFakeFicsServer &server, TIcsSession &session) {
         server.ScriptLogin("Anna", "secret");
         fakefics::ScriptRefusedPassword(server, "wrong");
         session.Address.Password = "wrong";
         // With the prompt cancelled, the refused stored password cannot be replaced, so the
         // refusal ends the login.
         session.OnPasswordPrompt = [](const std::string &, std::string &) { return false; };
       },
       "the server refused the password for Anna"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeFicsServer server;
    TIcsSession session;
    session.Address.Host = "127.0.0.1";
    session.Address.Port = server.Port();
    session.Address.Login = "Anna";
    std::vector<std::string> alerts;
    session.OnAlert = [&](const std::string &text) { alerts.push_back(text); };
    c.Arrange(server, session);
    session.ConnectNow();
    // The wait ends at the first alert, and the size check then requires that no second one came
    // with it.
    testsupport::WaitUntil([&] { return !alerts.empty(); }, [&] { session.Poll(); });
    ASSERT_EQ(alerts.size(), 1u);
    // rfind(text, 0) == 0 is a starts-with test, needed because the refused connection alert
    // continues with the port.
    EXPECT_EQ(alerts[0].rfind(c.Alert, 0), 0u) << alerts[0];
    EXPECT_TRUE(std::any_of(session.Console().Lines.begin(), session.Console().Lines.end(),
                            [&](const TChatLine &line) { return line.Text == "-- " + alerts[0]; }))
        << "the console shows it too";
  }
}

TEST(SessionConsole, AnswersToTheProgramsOwnCommandsAreNotShown) {
  // Both dialects of the fake server are run, and each hides the answers to the program's own
  // commands.
  for (const bool original : {false, true}) {
    SCOPED_TRACE(original ? "original code" : "FICS proper");
    TFakeFicsServer server;
    server.SetOriginalServer(original, 60000);
    server.ScriptLogin("Anna", "secret");
    // Answers to the set-up commands and to resume are scripted, so they would show if the session
    // did not hide them.
    server.Reply("set style 12", "Style 12 set.\n\rfics% ");
    server.Reply("resume", "resume: Command has failed.\n\rfics% ");
    server.Reply("finger", "Finger of Anna:\n\rfics% ");
    TIcsSession session;
    session.Address.Host = "127.0.0.1";
    session.Address.Port = server.Port();
    session.Address.Login = "Anna";
    session.Address.Password = "secret";
    session.ConnectNow();
    const auto poll = [&] { session.Poll(); };
    testsupport::WaitUntil([&] { return server.Received().size() >= 11; }, poll);
    // Typed by the user, the same command is answered in the console as always.
    session.SendCommand("resume", true);
    session.SendCommand("finger", true);
    const auto count = [&](const std::string &text) {
      const auto &lines = session.Console().Lines;
      return std::count_if(lines.begin(), lines.end(),
                           [&](const TChatLine &line) { return line.Text == text; });
    };
    testsupport::WaitUntil([&] { return count("Finger of Anna:") == 1; }, poll);
    EXPECT_EQ(count("Finger of Anna:"), 1);
    EXPECT_EQ(count("> resume"), 1);
    EXPECT_EQ(count("resume: Command has failed."), 1);
    // These answers to set-up commands never reach the console.
    for (const char *answer : {"com_iset: ms 1", "ms set.", "Style 12 set."})
      EXPECT_EQ(count(answer), 0) << answer;
    // MsClocks still follows the hidden answer to iset ms, which is set on FICS proper but not on
    // the original code.
    EXPECT_EQ(session.MsClocks, !original) << "the hidden answer still counts";
  }
}

TEST_F(SessionTest, LoggedInElsewhereStopsReconnecting) {
  // FICS proper; then servers of the original code, to the second client
  // and to the first.
  const char *lines[] = {"**** Anna has logged in again from another place. ****",
                         "**** Anna is already logged in - kicking them out. ****",
                         "**** Anna has arrived - you can't both be logged in. ****"};
  LogInAs("Anna");
  int closed = 0;
  for (const char *line : lines) {
    SCOPED_TRACE(line);
    // After the first case the session is offline with no retry pending, so each later case logs
    // in again first.
    if (Session.State != ssOnline) {
      Session.ConnectNow();
      ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
    }
    // The notice precedes the drop, and the session must link the close to it: no retry and no
    // retry notice.
    Server.SendLine(line);
    Server.Drop();
    ++closed;
    ASSERT_TRUE(PollUntil([&] {
      return ConsoleCount("-- this account logged in from another place: not connecting again") ==
             closed;
    }));
    EXPECT_EQ(Session.State, ssOffline);
    EXPECT_FALSE(Session.IsReconnectPending());
    EXPECT_EQ(ConsoleCount("-- connecting again"), 0);
  }
}

TEST_F(SessionTest, UserDisconnectSendsQuitAndNeverReconnects) {
  LogInAs("Anna");
  Server.SendLine("[G]");
  Server.SendLine("marker");
  // marker comes after [G], so once marker shows, [G] has already been handled and left out.
  ASSERT_TRUE(WaitConsole("marker"));
  EXPECT_FALSE(ConsoleHas("[G]"));
  Session.Disconnect();
  EXPECT_EQ(Session.Console().Lines.back().Text, "-- disconnected");
  EXPECT_EQ(Session.State, ssOffline);
  ASSERT_TRUE(Server.WaitForClientGone());
  EXPECT_EQ(Received().back(), "quit");
  // The old connection's end must not touch the next one.
  Session.ConnectNow();
  ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
  // Twenty polls after the new login give the earlier connection's end time to surface, and the
  // state must stay online.
  for (int i = 0; i < 20; ++i)
    Session.Poll();
  EXPECT_EQ(Session.State, ssOnline);
}

TEST_F(SessionTest, TypedChatLinesAreSentAndCopied) {
  LogInAs("Anna");
  TIcsChat &shouts = Session.GetChat("shout", "Shouts");
  // Relation 1 with Anna as White makes game 42 the user's own, so plain text there goes out as
  // say. Game 117 is only observed, so its tab sends kibitz.
  TBoardLine observed, played;
  observed.GameNo = 117;
  played.GameNo = 42;
  played.White = "Anna";
  played.Relation = 1;
  ASSERT_TRUE(fakefics::SendBlock(Server, {observed.ToLine(), played.ToLine()}));
  ASSERT_TRUE(PollUntil([&] { return Session.Games.size() == 2; }));
  TIcsChat &kibitz = Session.GetChat("game:117", "game 117");
  TIcsChat &say = Session.GetChat("game:42", "game 42");
  TIcsChat &bob = Session.GetChat("tell:bob", "Bob");
  TIcsChat &mamer = Session.GetChat("tell:mamer", "mamer");

  struct TCase {
    TIcsChat *Chat; // null: the console
    const char *Typed;
    const char *Sent;
    const char *ChatKey; // where the user's line is copied; null: nowhere
    const char *Copied;
  };
  // Lines typed in a tab get that tab's command prefixed. Console lines go out unchanged but are
  // still copied to the chat their command names, with tell names lower-cased in the key.
  const TCase cases[] = {
      {&shouts, "shout hello", "shout hello", "shout", "Anna: hello"},
      {&shouts, "hello", "shout hello", "shout", "Anna: hello"},
      {&kibitz, "nice", "kibitz nice", "game:117", "Anna: nice"},
      {&say, "good luck", "say good luck", "game:42", "Anna: good luck"},
      {&bob, "hey", "tell bob hey", "tell:bob", "Anna: hey"},
      {nullptr, "t 49 hi", "t 49 hi", "ch:49", "Anna: hi"},
      {nullptr, "xtell Carl see you", "xtell Carl see you", "tell:carl", "Anna: see you"},
      {nullptr, "!everyone", "!everyone", "shout", "Anna: everyone"},
      {nullptr, "it jumps", "it jumps", "shout", "Anna jumps"},
      {nullptr, "say gg", "say gg", "game:42", "Anna: gg"},
      {nullptr, "finger Bob", "finger Bob", nullptr, nullptr},
  };
  size_t sent = Received().size();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Typed);
    Session.SendFromChat(c.Chat, c.Typed);
    ASSERT_TRUE(WaitReceived(++sent));
    EXPECT_EQ(Received().back(), c.Sent);
    if (!c.Chat) {
      EXPECT_TRUE(ConsoleHas(std::string("> ") + c.Typed));
    }
    if (c.ChatKey) {
      TIcsChat *chat = Session.FindChat(c.ChatKey);
      ASSERT_NE(chat, nullptr);
      EXPECT_EQ(chat->Lines.back().Text, c.Copied);
      // Every copy of the user's own line carries this Info value, the same one a confirmed kibitz
      // gets below.
      EXPECT_EQ(chat->Lines.back().Info, 4 * 256 + 1);
    }
  }
  EXPECT_TRUE(ConsoleHas("> t 49 hi"));
  // A channel tell typed in the console creates the ch:49 chat, titled ch 49.
  EXPECT_EQ(Session.FindChat("ch:49")->Title, "ch 49");

  // A tell to the tournament manager typed in the console: its answers go
  // to the mamer chat and the console until the next prompt.
  Server.Reply("tell mamer help", "Tourney commands: join, withdraw\n\rfics% ");
  // The copy lands in mamer at once, and ReplyChat points at mamer before any answer is read.
  Session.SendFromChat(&Session.Console(), "tell mamer help");
  EXPECT_EQ(mamer.Lines.back().Text, "Anna: help");
  EXPECT_EQ(Session.ReplyChat, &mamer);
  ASSERT_TRUE(WaitConsole("Tourney commands: join, withdraw"));
  EXPECT_EQ(mamer.Lines.back().Text, "Tourney commands: join, withdraw");
  // ReplyChat returns to null after the answer's prompt, so the later line reaches only the
  // console.
  ASSERT_TRUE(PollUntil([&] { return Session.ReplyChat == nullptr; }));
  ASSERT_TRUE(fakefics::SendBlock(Server, {"later line"}));
  ASSERT_TRUE(WaitConsole("later line"));
  EXPECT_EQ(mamer.Lines.back().Text, "Tourney commands: join, withdraw");

  // Typed in the mamer tab: answers go there only; closing the tab ends that.
  Session.SendFromChat(&mamer, "join 12");
  EXPECT_EQ(Session.ReplyChat, &mamer);
  // Typed in the mamer tab, the answer goes only to that tab, and the line is sent as a tell to
  // mamer.
  EXPECT_FALSE(Session.ReplyAlsoConsole);
  // Two lines were sent since the table: the console tell and this one.
  ASSERT_TRUE(WaitReceived(sent + 2));
  EXPECT_EQ(Received().back(), "tell mamer join 12");

  // Offline, nothing is sent but the line is still copied.
  Session.Disconnect();
  // Offline, nothing is sent, yet the line is still copied to bob's tab.
  Session.SendFromChat(&bob, "are you there");
  EXPECT_EQ(Session.Console().Lines.back().Text, "-- not connected");
  EXPECT_EQ(bob.Lines.back().Text, "Anna: are you there");
}

TEST_F(SessionTest, PlayedGameWithMovesClocksTakebackAndEnd) {
  TManualClock clock;
  TScopedClock scoped(clock);
  LogInAs("Anna");
  std::vector<TIcsGame *> ended;
  Session.OnGameEnded = [&](TIcsGame &game) { ended.push_back(&game); };
  const auto boards = OpeningBoards(7, fakefics::vwWhitePlayer);
  ASSERT_TRUE(fakefics::SendBlock(Server, fakefics::MatchStart(boards[0], "1500", "1612")));
  // The game appears with its start line; the board line may still be on its way.
  ASSERT_TRUE(
      PollUntil([&] { return Session.Games.size() == 1 && Session.Games[0]->ClockStamp != 0; }));
  TIcsGame &game = *Session.Games[0];
  EXPECT_EQ(game.PlayerName(TSide::White), "Anna (1500)");
  EXPECT_EQ(game.TabCaption(), "7 Anna-Bob");
  EXPECT_TRUE(game.IsPlaying());
  EXPECT_EQ(game.MyColor(), TSide::White);
  EXPECT_TRUE(game.CanUserMove());

  // The fake answers e2e4 with the board after e4 and then after e5, so one submit brings two
  // plies.
  fakefics::ScriptMoveAndReply(Server, "e2e4", boards[1], boards[2]);
  TMove move;
  ASSERT_TRUE(ParseMove(game.Game.Pos, "e4", move));
  game.SubmitMove(move, false);
  // SubmitMove only sends, and the game stays at ply 0 until the server's board arrives.
  EXPECT_EQ(game.Game.PlyCount, 0) << "the server's board brings the move";
  ASSERT_TRUE(PollUntil([&] { return game.Game.PlyCount == 2; }));
  EXPECT_EQ(game.Game.Sans[0], "e4");
  EXPECT_EQ(game.Game.Sans[1], "e5");
  EXPECT_EQ(game.Relation, 1);
  EXPECT_FALSE(ConsoleHas("> e2e4")) << "moves are not echoed";

  // White's clock runs now, Black's stands.
  clock.Advance(2500);
  // After 2500 ms, White shows WhiteMs − 2500 from the last board, and Black's BlackMs is
  // unchanged.
  EXPECT_EQ(game.ClockMs(TSide::White), boards[2].WhiteMs - 2500);
  EXPECT_EQ(game.ClockMs(TSide::Black), boards[2].BlackMs);

  // Bob takes back his move.
  ASSERT_TRUE(fakefics::SendBlock(
      Server, {"Bob would like to take back 1 half move(s).", "", boards[1].ToLine()}));
  ASSERT_TRUE(PollUntil([&] { return game.Game.PlyCount == 0 && game.Relation == -1; }));
  EXPECT_TRUE(ConsoleHas("Bob would like to take back 1 half move(s)."));

  // Closing a running game the user plays leaves it in Games.
  Session.CloseGame(&game);
  EXPECT_EQ(Session.Games.size(), 1u) << "a running game of the user's stays";

  ASSERT_TRUE(fakefics::SendBlock(Server, {"{Game 7 (Anna vs. Bob) Bob resigns} 1-0"}));
  ASSERT_TRUE(PollUntil([&] { return game.Ended; }));
  EXPECT_EQ(ended, std::vector<TIcsGame *>{&game});
  EXPECT_EQ(game.TabCaption(), "7 Anna-Bob 1-0");
  const size_t before = Received().size();
  Session.CloseGame(&game);
  EXPECT_TRUE(Session.Games.empty());
  // Poll gives any close command a chance to go out before the received count is compared.
  Session.Poll();
  EXPECT_EQ(Received().size(), before) << "an ended game is closed without a command";
}

TEST_F(SessionTest, MovesGoOutInTheServersForm) {
  LogInAs("Anna");
  TIcsGame &game = Session.GetGame(3);
  // MakeSquare takes file then rank, from zero. A promotion is sent with = and a lower-case piece.
  // Castling is sent as o-o or o-o-o whether the king's target is its two-step square (e1 to g1)
  // or the rook's square (e1 to h1, e8 to a8).
  const std::pair<TMove, const char *> moves[] = {
      {TMove{uint8_t(MakeSquare(4, 6)), uint8_t(MakeSquare(4, 7)), ptKnight, 0}, "e7e8=n"},
      {TMove{uint8_t(MakeSquare(0, 6)), uint8_t(MakeSquare(1, 7)), ptQueen, mfCapture}, "a7b8=q"},
      {TMove{uint8_t(MakeSquare(4, 0)), uint8_t(MakeSquare(6, 0)), 0, mfCastle}, "o-o"},
      {TMove{uint8_t(MakeSquare(4, 0)), uint8_t(MakeSquare(7, 0)), 0, mfCastle}, "o-o"},
      {TMove{uint8_t(MakeSquare(4, 7)), uint8_t(MakeSquare(0, 7)), 0, mfCastle}, "o-o-o"},
      {TMove{uint8_t(MakeSquare(6, 0)), uint8_t(MakeSquare(5, 2)), 0, 0}, "g1f3"},
  };
  size_t sent = Received().size();
  for (const auto &[move, text] : moves) {
    // The second argument true is passed here, unlike the played and examined games above, and
    // each move must reach the server as exactly one line.
    game.SubmitMove(move, true);
    ASSERT_TRUE(WaitReceived(++sent));
    EXPECT_EQ(Received().back(), text);
  }
}

TEST_F(SessionTest, ObservingExaminingAndClosing) {
  LogInAs("Anna");
  const auto observed = OpeningBoards(7, fakefics::vwObserver);
  fakefics::ScriptObserve(Server, observed[3]);
  Session.SendFromChat(&Session.Console(), "observe 7");
  ASSERT_TRUE(PollUntil([&] { return Session.FindGame(7) != nullptr; }));
  TIcsGame &watched = *Session.FindGame(7);
  // The game starts at the board that observe brings, so its history begins empty; the next board
  // adds one ply, Nc6.
  EXPECT_EQ(watched.Game.PlyCount, 0);
  EXPECT_EQ(watched.TabCaption(), "obs 7 Anna-Bob");
  ASSERT_TRUE(fakefics::SendBlock(Server, {observed[4].ToLine()}));
  ASSERT_TRUE(PollUntil([&] { return watched.Game.PlyCount == 1; }));
  EXPECT_EQ(watched.Game.Sans[0], "Nc6");

  const auto examined = OpeningBoards(1, fakefics::vwExaminer, "Anna", "Anna");
  fakefics::ScriptExamine(Server, examined, {"e2e4", "e7e5"});
  Session.SendCommand("examine", true);
  ASSERT_TRUE(PollUntil([&] { return Session.FindGame(1) != nullptr; }));
  TIcsGame &study = *Session.FindGame(1);
  EXPECT_TRUE(study.CanUserMove());
  for (const char *san : {"e4", "e5"}) {
    const int plies = study.Game.PlyCount;
    TMove move;
    ASSERT_TRUE(ParseMove(study.Game.Pos, san, move));
    study.SubmitMove(move, false);
    ASSERT_TRUE(PollUntil([&] { return study.Game.PlyCount == plies + 1; }));
  }
  Session.SendCommand("backward", true);
  // backward is passed through as typed, and the server's board brings the game back to ply 0.
  ASSERT_TRUE(PollUntil([&] { return study.Game.PlyCount == 0; }));
  // At ply 0 the position must equal the game's start position.
  EXPECT_EQ(PositionKey(study.Game.Pos), PositionKey(study.Game.StartPos));

  const size_t sent = Received().size();
  // Closing an observed game sends unobserve with its number, and closing an examined game sends
  // plain unexamine, in the order closed.
  Session.CloseGame(&watched);
  Session.CloseGame(&study);
  ASSERT_TRUE(WaitReceived(sent + 2));
  const auto received = Received();
  EXPECT_EQ(received[sent], "unobserve 7");
  EXPECT_EQ(received[sent + 1], "unexamine");
  EXPECT_TRUE(ConsoleHas("> unobserve 7"));
  EXPECT_TRUE(Session.Games.empty());
  // The server's answer to unobserve still reaches the console after the game is gone.
  ASSERT_TRUE(WaitConsole("Removing game 7 from observation list."));
}

TEST_F(SessionTest, AdjournedOpponentArrivingIsResumed) {
  LogInAs("Anna");
  const size_t sent = Received().size();
  ASSERT_TRUE(fakefics::SendBlock(
      Server, {"Notification: Bob, who has an adjourned game with you, has arrived."}));
  // The arrival notice alone triggers exactly one line sent, resume with the opponent's name,
  // echoed in the console.
  ASSERT_TRUE(WaitReceived(sent + 1));
  EXPECT_EQ(Received().back(), "resume Bob");
  EXPECT_TRUE(ConsoleHas("> resume Bob"));
}

// During a game of the user the arrival is remembered and the game resumed
// once that game is over, unless resumes are held (the program is stopping).
TEST_F(SessionTest, AdjournedOpponentArrivingDuringAGameIsResumedAfterIt) {
  LogInAs("Anna");
  int gameNo = 7;
  // The game number grows each pass so FindGame sees the new game, not the ended one.
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "not held");
    Session.HoldResumes = held;
    const auto boards = OpeningBoards(gameNo, fakefics::vwWhitePlayer);
    ASSERT_TRUE(fakefics::SendBlock(Server, fakefics::MatchStart(boards[0], "1500", "1612")));
    ASSERT_TRUE(PollUntil([&] {
      TIcsGame *game = Session.FindGame(gameNo);
      return game && game->IsPlaying();
    }));
    // The notice comes twice, and the resume count below must stay at one.
    ASSERT_TRUE(fakefics::SendBlock(
        Server, {"Notification: Carl, who has an adjourned game with you, has arrived.",
                 "Notification: Carl, who has an adjourned game with you, has arrived."}));
    ASSERT_TRUE(
        WaitConsole("Notification: Carl, who has an adjourned game with you, has arrived."));
    const std::string marker = "marker " + std::to_string(gameNo);
    // The marker is sent after the notices, so once the server has it, any resume sent during the
    // game would already be there.
    Session.SendCommand(marker, false);
    ASSERT_TRUE(PollUntil([&] { return Received().back() == marker; }));
    const std::vector<std::string> during = Received();
    // Received() accumulates over both passes. In the held pass, the one resume Carl counted is
    // the one sent after the first game.
    EXPECT_EQ(std::count(during.begin(), during.end(), "resume Carl"), held ? 1 : 0)
        << "resumed during the game";
    ASSERT_TRUE(fakefics::SendBlock(
        Server, {"{Game " + std::to_string(gameNo) + " (Anna vs. Bob) Bob resigns} 1-0"}));
    ASSERT_TRUE(PollUntil([&] { return !Session.PlayingNow(); }));
    Session.SendCommand("marker", false);
    ASSERT_TRUE(PollUntil([&] { return Received().back() == "marker"; }));
    const std::vector<std::string> lines = Received();
    // Without a hold, the resume goes out after the game's end and right before the marker.
    EXPECT_EQ(lines[lines.size() - 2] == "resume Carl", !held);
    // Held resumes add none, so the total stays one across both passes.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "resume Carl"), 1);
    ++gameNo;
  }
}

TEST_F(SessionTest, ChatsFromPlayersAndSpectatorsOverTheWire) {
  LogInAs("Anna");
  std::vector<std::string> reports;
  Session.OnEngineReport = [&](TIcsGame &, TSide side, const std::string &text,
                               const std::string &) {
    reports.push_back(std::string(SideName(side)) + " " + text);
  };
  const auto boards = OpeningBoards(117, fakefics::vwObserver, "Carl", "Dora");
  ASSERT_TRUE(fakefics::SendBlock(
      Server,
      {boards[0].ToLine(), "Bob tells you: hi", "Eve(49): round 2", "Fay(C) shouts: hello all",
       "Hal(1700)[117] kibitzes: nice game", "Ivy(1600)[117] whispers: psst",
       "Carl(2100)[117] kibitzes: d12 +0.20 1.e4 e5", "Dora(2050)[117] whispers: resign please"}));
  ASSERT_TRUE(PollUntil([&] { return reports.size() == 2; }));
  // Only the players' remarks become engine reports: Carl's kibitz as White, parsed into depth,
  // score and moves, and Dora's whisper as Black, passed as text. Neither appears in the game
  // chat.
  EXPECT_EQ(reports, (std::vector<std::string>{"White T: -  D: 12  S: +0.20  nps: -  e4 e5",
                                               "Black resign please"}));
  EXPECT_EQ(Session.FindChat("tell:bob")->Lines.back().Text, "Bob: hi");
  EXPECT_EQ(Session.FindChat("ch:49")->Lines.back().Text, "Eve: round 2");
  EXPECT_EQ(Session.FindChat("shout")->Lines.back().Text, "Fay: hello all");
  const auto &game = Session.FindChat("game:117")->Lines;
  ASSERT_EQ(game.size(), 2u);
  EXPECT_EQ(game[0].Text, "Hal: nice game");
  // A kibitz shows as name and text, while a whisper keeps the word whispers.
  EXPECT_EQ(game[1].Text, "Ivy whispers: psst");
}

// A wild board's challenge on a server of the original code comes in two
// lines, here in writes of their own: one challenge for the program, both
// lines in the console as they came. A start never continued stays a line.
TEST_F(SessionTest, AWrappedChallengeIsReadAsOneAndShownAsItCame) {
  Server.SetOriginalServer(true, 20);
  LogInAs("alice");
  std::vector<TIcsEvent> challenges;
  Session.OnEvent = [&](const TIcsEvent &event) {
    if (event.Kind == ieChallenge)
      challenges.push_back(event);
  };
  fakefics::TChallengeLine wild;
  wild.Challenger = "bob";
  wild.ChallengerRating = "----";
  wild.Challenged = "alice";
  wild.ChallengedRating = "----";
  wild.Type = "wild/1";
  wild.Minutes = 2;
  // Lines(true) gives the wrapped form, two lines for one challenge.
  std::vector<std::string> lines = wild.Lines(true);
  ASSERT_EQ(lines.size(), 2u);
  // This challenge start has no continuation line, and it must count as its own challenge without
  // swallowing the line after it.
  lines.push_back("Challenge: carl (1500) alice (----) unrated wild 2 0 Loaded from");
  lines.push_back("Your challenge list is empty.");
  std::vector<std::string> pieces;
  for (const std::string &line : lines)
    pieces.push_back(line + "\n\r");
  // Each line goes in a write of its own, so the session must join the two parts across reads.
  ASSERT_TRUE(Server.SendInPieces(pieces));
  ASSERT_TRUE(WaitConsole(lines[3]));
  // Two challenges result: bob's wrapped one read whole with type wild/1, and carl's unfinished
  // one with type wild.
  ASSERT_EQ(challenges.size(), 2u);
  EXPECT_EQ(challenges[0].White, "bob");
  EXPECT_EQ(challenges[0].GameType, "wild/1");
  EXPECT_EQ(challenges[0].Time, 2);
  EXPECT_EQ(challenges[1].White, "carl");
  EXPECT_EQ(challenges[1].GameType, "wild");
  // Each line, the parts of the wrapped challenge included, shows exactly once in the console, as
  // it came.
  for (const std::string &line : lines)
    EXPECT_EQ(ConsoleCount(line), 1) << line;
}

// The server only confirms the user's own kibitzes and whispers: the remark
// itself is shown in the game's chat, the confirmation nowhere.
TEST_F(SessionTest, OwnRemarksShowInTheGamesChatWhenConfirmed) {
  LogInAs("Anna");
  const auto boards = OpeningBoards(117, fakefics::vwObserver, "Carl", "Dora");
  ASSERT_TRUE(fakefics::SendBlock(Server, {boards[0].ToLine()}));
  ASSERT_TRUE(PollUntil([&] { return Session.FindGame(117) != nullptr; }));
  // The remarks are sent without echo, kibitz first, and the server confirms the whisper first,
  // then the kibitz, then one kibitz confirmation more.
  Session.SendCommand("kibitz nice move", false);
  Session.SendCommand("whisper psst", false);
  ASSERT_TRUE(fakefics::SendBlock(Server, {"whispered to 2.", "kibitzed to 3.", "kibitzed to 3."}));
  ASSERT_TRUE(PollUntil([&] { return ConsoleHas("kibitzed to 3."); }))
      << "a confirmation without a remark waiting stays in the console";
  const auto &game = Session.FindChat("game:117")->Lines;
  // The game chat lists the remarks in confirmation order, not in the order they were sent.
  ASSERT_EQ(game.size(), 2u);
  EXPECT_EQ(game[0].Text, "Anna whispers: psst");
  EXPECT_EQ(game[1].Text, "Anna: nice move");
  EXPECT_EQ(game[1].Info, 4 * 256 + 1) << "marked as the user's own";
  size_t confirmations = 0;
  for (const TChatLine &line : Session.Console().Lines)
    confirmations += line.Text == "kibitzed to 3." || line.Text == "whispered to 2.";
  // Only the third confirmation, which had no remark waiting, is left in the console.
  EXPECT_EQ(confirmations, 1u);
}

} // namespace
