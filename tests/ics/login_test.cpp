// Logging in and writing to servers of both kinds: FICS proper and servers on
// the original FICS code (seconds on the clocks, one line per pass of their
// loop, their own login wording), refused names, lines typed too early.

#include "base/clock.h"
#include "demo/fakefics.h"
#include "ics/session.h"
#include "wait.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using fakefics::TBoardLine;
using fakefics::TFakeFicsServer;

// The commands the session sends right after logging in, in this order. A registered login follows
// them with "resume"; a guest login does not. So a full registered login is 11 lines (name,
// password, these 8, resume) and a guest login is 10.
const std::vector<std::string> SetupLines = {
    "iset nowrap 1", "iset ms 1",  "iset seekremove 1", "iset seekinfo 1",
    "set style 12",  "set bell 0", "set width 240",     "set interface Ostrel ICS"};

// Time stands still: a line can only go out at the server's prompt, never
// because a time-out passed.
class LoginTest : public ::testing::Test {
protected:
  // Members are built in declaration order (Clock, Scoped, Server, Session), so Clock exists
  // before Scoped takes it, and the server and session are created after both.
  LoginTest() : Scoped(Clock) {
    Session.Address.Host = "127.0.0.1";
    // The session connects over loopback to whatever port the fake server is listening on.
    Session.Address.Port = Server.Port();
  }

  // Calls Session.Poll between checks of done, so the session reads and writes while the test
  // waits; the result of WaitUntil is what callers assert on.
  bool PollUntil(const std::function<bool()> &done) {
    return testsupport::WaitUntil(done, [this] { Session.Poll(); });
  }
  // Keeps only the text of each line the server got, so a whole sequence can be compared with one
  // EXPECT_EQ.
  std::vector<std::string> Received() const {
    std::vector<std::string> texts;
    for (const auto &line : Server.Received())
      texts.push_back(line.Text);
    return texts;
  }
  // The count is cumulative over the connection and includes the login lines: after a registered
  // LogIn it already stands at 11.
  bool WaitReceived(size_t count) {
    return PollUntil([&] { return Server.Received().size() >= count; });
  }
  // Matches whole lines of the first chat, which the tests use as the console; ConsoleContains
  // below matches any substring instead.
  bool ConsoleHas(const std::string &text) const {
    const auto &lines = Session.Chats[0]->Lines;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const TChatLine &line) { return line.Text == text; });
  }
  bool ConsoleContains(const std::string &part) const {
    const auto &lines = Session.Chats[0]->Lines;
    return std::any_of(lines.begin(), lines.end(), [&](const TChatLine &line) {
      return line.Text.find(part) != std::string::npos;
    });
  }
  // An empty password means a guest login, so Login is left empty. The wait then covers every
  // login line: 8 + 2 = 10 for a guest, 8 + 3 = 11 for a registered name.
  void LogIn(const std::string &handle, const std::string &password) {
    Server.ScriptLogin(handle, password);
    Session.Address.Login = password.empty() ? "" : handle;
    Session.Address.Password = password;
    Session.ConnectNow();
    ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
    ASSERT_TRUE(WaitReceived(SetupLines.size() + (password.empty() ? 2 : 3)));
  }

  TManualClock Clock;
  TScopedClock Scoped;
  TFakeFicsServer Server;
  TIcsSession Session;
};

TEST_F(LoginTest, BothKindsOfServerLogInAndAnswerEverySetUpCommand) {
  struct TCase {
    const char *Name;
    bool Original;
    const char *Handle;
    const char *Password;
    const char *ServerHandle;
  };
  const TCase cases[] = {
      {"FICS proper, registered", false, "Anna", "secret", "Anna"},
      {"FICS proper, guest", false, "GuestQBCD", "", "GuestQBCD"},
      {"original code, registered", true, "Anna", "secret", "Anna"},
      {"original code, guest", true, "guest", "", "guest"},
  };
  // Each case builds its own server and session, so one wording's state cannot leak into the next
  // case.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeFicsServer server;
    // A heartbeat that never comes in time: a burst of lines would stall.
    server.SetOriginalServer(c.Original, 60000);
    server.ScriptLogin(c.Handle, c.Password);
    TIcsSession session;
    session.Address.Host = "127.0.0.1";
    session.Address.Port = server.Port();
    // *c.Password is true only for a non-empty password; a guest leaves Login empty, and the
    // session is expected to send "guest" and then an empty line.
    session.Address.Login = *c.Password ? c.Handle : "";
    session.Address.Password = c.Password;
    session.ConnectNow();
    // For example, the registered case expects "Anna", "secret", the 8 setup lines and "resume"
    // (11 lines); the guest case expects "guest", "", then the 8 setup lines (10 lines).
    std::vector<std::string> expected = {*c.Password ? c.Handle : "guest",
                                         *c.Password ? c.Password : ""};
    expected.insert(expected.end(), SetupLines.begin(), SetupLines.end());
    if (*c.Password)
      expected.push_back("resume");
    const auto poll = [&] { session.Poll(); };
    // The result of WaitUntil is not checked here; the asserts that follow report any failure.
    testsupport::WaitUntil([&] { return server.Received().size() >= expected.size(); }, poll);
    ASSERT_EQ(session.State, ssOnline);
    // On FICS proper a guest logs in as "guest" but must take the handle the server hands out
    // ("GuestQBCD").
    EXPECT_EQ(session.ServerHandle, c.ServerHandle);
    std::vector<std::string> received;
    for (const auto &line : server.Received())
      received.push_back(line.Text);
    EXPECT_EQ(received, expected);

    // The board line's clocks in the unit this server uses.
    TBoardLine board;
    // Style 12 relation 1 marks the user's own game with the user to move, so the session creates
    // game 1 from this line.
    board.Relation = 1;
    // The original code sends clocks in seconds, so 180 must come out as 180000 ms. FICS proper,
    // told "iset ms 1", already sends milliseconds.
    board.WhiteMs = c.Original ? 180 : 180000;
    board.BlackMs = c.Original ? 175 : 175000;
    ASSERT_TRUE(server.SendLine(board.ToLine()));
    testsupport::WaitUntil([&] { return session.FindGame(1) != nullptr; }, poll);
    ASSERT_NE(session.FindGame(1), nullptr);
    // MsClocks records which unit the server was found to use: false on the original code, true on
    // FICS proper.
    EXPECT_EQ(session.MsClocks, !c.Original);
    EXPECT_EQ(session.FindGame(1)->ClockMs(TSide::White), 180000);
    EXPECT_EQ(session.FindGame(1)->ClockMs(TSide::Black), 175000);
  }
}

// A name the server does not know gets the guest question: it is answered,
// the server's handle is taken and a stored password never goes out.
TEST_F(LoginTest, AnUnregisteredNameLogsInAsTheServersGuestOnBothKindsOfServer) {
  struct TCase {
    const char *Name;
    bool Original;
    const char *Login;
    const char *Handle; // the one the server gives
    // Whether the session should flag the login as unregistered and write the console note.
    bool Note;
  };
  // A free name keeps its own spelling as the handle. A guest login in any capitals is not
  // flagged, and on FICS proper it receives a generated handle.
  const TCase cases[] = {
      {"FICS proper, a free name", false, "ostrelbot", "ostrelbot", true},
      {"original code, a free name", true, "ostrelbot", "ostrelbot", true},
      {"FICS proper, guest in capitals", false, "GUEST", "GuestXYZW", false},
      {"original code, guest in capitals", true, "Guest", "Guest", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeFicsServer server;
    server.SetOriginalServer(c.Original, 60000);
    server.ScriptLogin(c.Handle, "");
    // For example, on FICS proper this is: Press return to enter the server as "ostrelbot":. The
    // original code says "FICS" instead and ends the question without a line end, like a prompt.
    const std::string question = std::string("Press return to enter the ") +
                                 (c.Original ? "FICS" : "server") + " as \"" + c.Handle + "\":";
    server.Reply(c.Login, c.Original ? question : question + "\n\r");
    TIcsSession session;
    session.Address.Host = "127.0.0.1";
    session.Address.Port = server.Port();
    session.Address.Login = c.Login;
    session.Address.Password = "secret"; // stored for a name the server does not know
    session.ConnectNow();
    // The empty line is the return that answers the guest question; no password follows.
    std::vector<std::string> expected = {c.Login, ""};
    expected.insert(expected.end(), SetupLines.begin(), SetupLines.end());
    const auto poll = [&] { session.Poll(); };
    testsupport::WaitUntil([&] { return server.Received().size() >= expected.size(); }, poll);
    ASSERT_EQ(session.State, ssOnline);
    EXPECT_EQ(session.ServerHandle, c.Handle);
    EXPECT_EQ(session.Unregistered, c.Note);
    // A marker shows that neither the password nor "resume" followed.
    session.SendCommand("marker", false);
    expected.push_back("marker");
    testsupport::WaitUntil([&] { return server.Received().size() >= expected.size(); }, poll);
    std::vector<std::string> received;
    for (const auto &line : server.Received())
      received.push_back(line.Text);
    EXPECT_EQ(received, expected);
    // For example: "-- ostrelbot is not registered on this server: logged in unregistered".
    const std::string note =
        std::string("-- ") + c.Login + " is not registered on this server: logged in unregistered";
    const auto &console = session.Console().Lines;
    EXPECT_EQ(std::any_of(console.begin(), console.end(),
                          [&](const TChatLine &line) { return line.Text == note; }),
              c.Note);
  }
}

TEST_F(LoginTest, OneLineIsUnansweredAtATimeAndMovesJumpTheQueue) {
  // After this the server has 11 lines.
  LogIn("Anna", "secret");
  // An answer without a prompt keeps "finger" unanswered.
  Server.Reply("finger", "Finger of Anna:\n\r");
  Session.SendCommand("finger", true);
  // 12 is the 11 login lines plus "finger", which stays unanswered because its reply ends without
  // a prompt.
  ASSERT_TRUE(WaitReceived(12));
  Session.SendCommand("kibitz hello", false);
  Session.SendCommand("whisper there", false);
  // The moves are queued after the two chat lines, but the server is expected to receive them
  // first.
  Session.SendMove("e2e4");
  Session.SendMove("e7e5");
  // The clock does not move, so however many passes run, the pacing time-out can never release the
  // queue.
  for (int i = 0; i < 50; ++i)
    Session.Poll();
  EXPECT_EQ(Server.Received().size(), 12u) << "nothing goes while a line is unanswered";
  // A pending line sets a deadline that lies after now and no later than PaceTimeoutMs ahead.
  const int64_t due = Session.NextDeadlineMs();
  EXPECT_GT(due, TickMs());
  EXPECT_LE(due, TickMs() + TIcsSession::PaceTimeoutMs);

  // The server's prompt lets the next line go, and each auto-prompt the next.
  ASSERT_TRUE(Server.SendPrompt());
  // 16 is the 12 earlier lines plus the four queued ones.
  ASSERT_TRUE(WaitReceived(16));
  const std::vector<std::string> all = Received();
  EXPECT_EQ(std::vector<std::string>(all.begin() + 12, all.end()),
            (std::vector<std::string>{"e2e4", "e7e5", "kibitz hello", "whisper there"}));

  // Without a prompt the time-out lets the next line go.
  Server.Reply("date", "Local time - Sat Dec 12\n\r");
  Session.SendCommand("date", false);
  // 17 is the 16 lines so far plus "date", which is now the unanswered line.
  ASSERT_TRUE(WaitReceived(17));
  Session.SendCommand("help", false);
  for (int i = 0; i < 20; ++i)
    Session.Poll();
  EXPECT_EQ(Server.Received().size(), 17u);
  // Advancing by exactly PaceTimeoutMs is enough to make the deadline due.
  Clock.Advance(TIcsSession::PaceTimeoutMs);
  EXPECT_LE(Session.NextDeadlineMs(), TickMs());
  ASSERT_TRUE(WaitReceived(18));
  EXPECT_EQ(Received().back(), "help");
  // With the queue drained, the session reports no deadline as -1.
  EXPECT_EQ(Session.NextDeadlineMs(), -1);
}

TEST_F(LoginTest, ARefusedNameIsSentOnce) {
  struct TCase {
    const char *Name;
    TTimeseal Timeseal;
    bool Decoding;
    const char *Answer; // the user's answer to the name question; null: nobody asked
    const char *Notice;
    // The lines the server should get, with any "quit" left out.
    std::vector<std::string> Sent;
  };
  const TCase cases[] = {
      {"nobody to ask",
       TTimeseal::None,
       true,
       nullptr,
       "-- the server refused the login name \"Anna\"; not sending it again",
       {"Anna"}},
      {"the user cancels",
       TTimeseal::None,
       true,
       "",
       "-- the server refused the login name \"Anna\"; not sending it again",
       {"Anna"}},
      {"the user gives another name", TTimeseal::None, true, "Bert", nullptr, {"Anna", "Bert"}},
      {"timeseal to a server without it",
       TTimeseal::V2,
       false,
       "Bert",
       "-- the server does not seem to speak timeseal: switch Timeseal off for this server",
       {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeFicsServer server;
    // The server runs the original code and uses a 20 ms heartbeat.
    server.SetOriginalServer(true, 20);
    // With decoding off, the server behaves like one that does not understand timeseal.
    server.SetTimesealDecoding(c.Decoding);
    server.SetGreeting("Welcome\n\rlogin: ");
    // "Anna" is refused, and the server then asks for a login name again.
    server.Reply("Anna", "\"Anna\" is not a valid handle.\n\rlogin: ");
    server.Reply("Bert", "\xff\xfb\x01password: ");
    TIcsSession session;
    session.Address.Host = "127.0.0.1";
    session.Address.Port = server.Port();
    session.Address.Timeseal = c.Timeseal;
    session.Address.Login = "Anna";
    // The stored password goes with "Anna" only, so it must not be offered for "Bert".
    session.Address.Password = "annas-secret";
    int asked = 0;
    // Without a callback there is nobody to ask for a new name. Returning false for an empty
    // answer is how the user cancels.
    if (c.Answer)
      session.OnLoginPrompt = [&](const std::string &, std::string &name) {
        ++asked;
        name = c.Answer;
        return !name.empty();
      };
    std::vector<std::string> passwordPrompts;
    session.OnPasswordPrompt = [&](const std::string &prompt, std::string &) {
      passwordPrompts.push_back(prompt);
      // Declining the password prompt lets the session give up, so each case ends.
      return false;
    };
    session.ConnectNow();
    // The login has settled once the session is offline or has shown a password prompt.
    const auto settled = [&] { return session.State == ssOffline || !passwordPrompts.empty(); };
    testsupport::WaitUntil(settled, [&] { session.Poll(); });
    ASSERT_TRUE(settled());
    // Whatever else the server would still say is not answered.
    for (int i = 0; i < 30; ++i) {
      session.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto &console = session.Console().Lines;
    const auto has = [&](const std::string &text) {
      return std::any_of(console.begin(), console.end(),
                         [&](const TChatLine &line) { return line.Text == text; });
    };
    if (c.Notice) {
      EXPECT_TRUE(has(c.Notice));
    }
    EXPECT_EQ(session.State, ssOffline);
    // A refused name must not start a reconnect, or the refused name would simply be sent again.
    EXPECT_FALSE(session.IsReconnectPending());
    // Without decoding, the lines the server reads are still timeseal-encoded, so only their count
    // and the asks are checked.
    if (c.Decoding) {
      std::vector<std::string> received;
      for (const auto &line : server.Received())
        if (line.Text != "quit")
          received.push_back(line.Text);
      EXPECT_EQ(received, c.Sent);
    } else {
      EXPECT_LE(server.Received().size(), 3u) << "the hello, one name and the sign-off at most";
      EXPECT_EQ(asked, 0) << "another name would be refused the same way";
    }
    if (c.Decoding && c.Answer && *c.Answer) {
      EXPECT_EQ(asked, 1);
      EXPECT_EQ(passwordPrompts, (std::vector<std::string>{"Password for Bert at 127.0.0.1"}))
          << "the stored password belongs to the refused name";
    }
  }
}

TEST_F(LoginTest, LinesTypedDuringTheLoginWaitAndThePasswordGoesOnce) {
  // The process id in the name keeps simultaneous test runs from sharing one log file.
  const std::string logName =
      ::testing::TempDir() + "/ostrel_login_" + std::to_string(::getpid()) + ".log";
  // Removes any file left over from an earlier run.
  std::remove(logName.c_str());
  ASSERT_TRUE(Session.SetLogFile(logName));
  Server.SetGreeting("login: ");
  // The password is answered with a start-of-session line and a prompt, which completes the login.
  Server.Reply("secret", "\xff\xfc\x01\n\r**** Starting FICS session as Anna ****\n\rfics% ");
  Session.Address.Login = "Anna";
  Session.Address.Password = "secret";
  Session.ConnectNow();
  ASSERT_TRUE(WaitReceived(1));
  // Waiting for ssLoggingIn makes sure the two lines below are typed while the login is still in
  // progress, so they are held.
  ASSERT_TRUE(PollUntil([&] { return Session.State == ssLoggingIn; }));
  Session.SendFromChat(&Session.Console(), "observe carol");
  Session.SendCommand("finger", false);
  EXPECT_TRUE(ConsoleHas("-- held until the login is done"));
  ASSERT_TRUE(Server.SendPasswordPrompt());
  ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
  // 13 lines: name, password, the 8 setup lines, "resume", then the two held lines in the order
  // they were typed.
  ASSERT_TRUE(WaitReceived(13));
  std::vector<std::string> expected = {"Anna", "secret"};
  expected.insert(expected.end(), SetupLines.begin(), SetupLines.end());
  expected.insert(expected.end(), {"resume", "observe carol", "finger"});
  EXPECT_EQ(Received(), expected);
  // The password must appear neither in the console nor in the log, while the typed lines still
  // reach the log.
  EXPECT_FALSE(ConsoleContains("secret"));
  // Logging is switched off before the file is read back.
  Session.SetLogFile("");
  std::ifstream log(logName);
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_EQ(text.str().find("secret"), std::string::npos);
  EXPECT_NE(text.str().find("observe carol"), std::string::npos);
  std::remove(logName.c_str());

  // Typed lines that were still waiting when the connection went are dropped
  // with a word; "quit" typed by the user is a disconnect without reconnect.
  Server.Stall();
  // After Stall the server stops answering, so "help" stays unanswered and "who" waits in the
  // queue behind it.
  Session.SendCommand("help", false);
  Session.SendCommand("who", false);
  Session.SendFromChat(&Session.Console(), "quit");
  EXPECT_EQ(Session.State, ssOffline);
  EXPECT_FALSE(Session.IsReconnectPending());
  EXPECT_TRUE(ConsoleHas("-- not sent: who"));
  EXPECT_TRUE(ConsoleHas("-- disconnected"));
}

} // namespace
