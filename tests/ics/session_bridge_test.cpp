// The session over the HTTPS web bridge: the same login and examined game as
// over TCP, and the bridge's refusals as console notices.
#include "chess/notation.h"
#include "demo/fakefics.h"
#include "demo/ficsscenes.h"
#include "fake_webbridge.h"
#include "ics/session.h"
#include "net/webbridge.h"
#include "test_certificates.h"
#include "wait.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

using fakebridge::TFakeWebBridge;
using fakefics::TFakeFicsServer;

// The fixture chains three fakes: the session's host is the bridge URL, and the bridge is pointed
// at the FICS server's port. The tests can then expect the same lines on the server as a TCP login
// sends.
class SessionOverBridge : public ::testing::Test {
protected:
  void SetUp() override {
    const auto &certificates = fakebridge::TestCertificates();
    // If the test certificates cannot be built, SetUp stops here, before any environment variable
    // is set.
    ASSERT_TRUE(certificates.Ok) << certificates.Problem;
    ::setenv(CaBundleVariable, certificates.AuthorityFile.c_str(), 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ASSERT_TRUE(Bridge.Ok());
    Bridge.BridgeTo(Server.Port());
    // The session gets the bridge URL as its host, and no port is set, which differs from the TCP
    // tests.
    Session.Address.Host = Bridge.Url();
  }
  void TearDown() override { ::unsetenv(CaBundleVariable); }

  // The static form takes the session explicitly so that a test can poll a second session aimed at
  // another bridge. WaitUntil calls Poll between checks of done.
  static bool PollUntil(TIcsSession &session, const std::function<bool()> &done) {
    return testsupport::WaitUntil(done, [&] { session.Poll(); });
  }
  bool PollUntil(const std::function<bool()> &done) { return PollUntil(Session, done); }
  // Chats[0] is read as the console, and a line counts only on an exact match, not a prefix.
  static bool ConsoleHas(const TIcsSession &session, const std::string &text) {
    const auto &lines = session.Chats[0]->Lines;
    return std::any_of(lines.begin(), lines.end(),
                       [&](const TChatLine &line) { return line.Text == text; });
  }
  void LogInAsGuest() {
    // The empty password scripts a guest login, and the fixture's session leaves Address.Login
    // empty.
    Server.ScriptLogin("GuestQBCD", "");
    Session.ConnectNow();
    ASSERT_TRUE(PollUntil([&] { return Session.State == ssOnline; }));
    // "guest", the empty line and the eight set-up commands.
    ASSERT_TRUE(PollUntil([&] { return Server.Received().size() >= 10; }));
  }

  TFakeFicsServer Server;
  TFakeWebBridge Bridge;
  TIcsSession Session;
};

TEST_F(SessionOverBridge, GuestExaminesAGameAsOverTcp) {
  LogInAsGuest();
  EXPECT_EQ(Session.ServerHandle, "GuestQBCD");
  const auto boards = fakefics::OpeningBoards(1, fakefics::vwExaminer, "GuestQBCD", "GuestQBCD");
  fakefics::ScriptExamine(Server, boards, {"e2e4", "e7e5"});
  Session.SendCommand("examine", true);
  ASSERT_TRUE(PollUntil([&] { return Session.FindGame(1) != nullptr; }));
  TIcsGame &study = *Session.FindGame(1);
  for (const char *san : {"e4", "e5"}) {
    // Each move waits for the server's board to add one ply, so the next SAN is parsed against the
    // updated position.
    const int plies = study.Game.PlyCount;
    TMove move;
    ASSERT_TRUE(ParseMove(study.Game.Pos, san, move));
    study.SubmitMove(move, false);
    ASSERT_TRUE(PollUntil([&] { return study.Game.PlyCount == plies + 1; }));
  }
  EXPECT_EQ(study.Game.Sans[0], "e4");
  EXPECT_EQ(study.Game.Sans[1], "e5");
  const auto received = Server.Received();
  // Index 10 follows the ten login lines, so examine is at 10 and the two moves, in coordinate
  // form, are at 11 and 12.
  ASSERT_GE(received.size(), 13u);
  EXPECT_EQ(received[10].Text, "examine");
  EXPECT_EQ(received[11].Text, "e2e4");
  EXPECT_EQ(received[12].Text, "e7e5");
}

TEST_F(SessionOverBridge, RefusalsBecomeConsoleNotices) {
  LogInAsGuest();
  // From here the bridge answers posts with 404, so the command sent next is refused and reported
  // in the console.
  Bridge.SetPostStatus(404);
  Session.SendCommand("finger", true);
  EXPECT_TRUE(PollUntil([&] {
    return ConsoleHas(Session,
                      "-- error: sending: the server does not know this connection any more");
  }));

  // This second session and bridge are independent of the fixture. The bridge refuses the stream
  // request itself with 503, so the refusal shows during connecting.
  TIcsSession refused;
  TFakeWebBridge unavailable;
  ASSERT_TRUE(unavailable.Ok());
  unavailable.SetStreamStatus(503);
  refused.Address.Host = unavailable.Url();
  refused.ConnectNow();
  EXPECT_TRUE(PollUntil(
      refused, [&] { return ConsoleHas(refused, "-- error: the server answers HTTP 503"); }));
}

TEST_F(SessionOverBridge, ACertificateFailureIsShownAndTheLoginNeverLeaves) {
  TFakeWebBridge expired(fakebridge::bcExpired);
  ASSERT_TRUE(expired.Ok());
  TIcsSession session;
  session.Address.Host = expired.Url();
  session.Address.Login = "OstrelBot";
  session.Address.Password = "secret";
  session.ConnectNow();
  EXPECT_TRUE(PollUntil(session, [&] {
    return ConsoleHas(session, "-- error: the server's certificate has expired");
  }));
  // Zero requests and no posts show that the certificate check fails before any HTTP exchange, so
  // the login name and password never leave.
  EXPECT_EQ(expired.Requests(), 0);
  EXPECT_TRUE(expired.Posts().empty());
}

} // namespace
