/*
 * Tests TIcsNet talking to a web bridge instead of a plain socket, using a fake bridge over HTTPS
 * or plain HTTP. Pure helpers come first: bridge URL parsing, the board-line check that restarts
 * the move timer, the POST target with its escaped id and clamped time, and the texts for HTTP
 * client errors. Fixture tests then follow event-stream data into lines and prompts, and posts
 * that wait for the connection id and carry elapsed time. They also cover refusals, certificate
 * failures, disconnect, timeout and logging. A final test requires a guest session to give the
 * same items as over TCP.
 */
#include "base/clock.h"
#include "demo/fakefics.h"
#include "fake_webbridge.h"
#include "net/connection.h"
#include "net/httperrors.h"
#include "net/webbridge.h"
#include "netitems.h"
#include "test_certificates.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <curl/curl.h>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace {

using fakebridge::TFakeWebBridge;
using fakefics::TFakeFicsServer;
using testsupport::CollectCount;
using testsupport::CollectUntil;
using testsupport::CollectUntilKind;
using testsupport::PumpUntil;
using testsupport::TItems;

// Counts the entries of /proc/self/task, skipping names that start with '.', which gives the
// process's thread count on Linux. Returns 0 if the directory cannot be opened.
int ThreadCount() {
  int count = 0;
  if (DIR *tasks = ::opendir("/proc/self/task")) {
    while (const dirent *entry = ::readdir(tasks))
      count += entry->d_name[0] != '.';
    ::closedir(tasks);
  }
  return count;
}

// Trusts the test authority and keeps any proxy of the machine off loopback.
class WebBridge : public ::testing::Test {
protected:
  // The authority file goes into the bundle variable so that a bridge certificate it signed is
  // accepted. NO_PROXY keeps requests to loopback from going through a proxy.
  void SetUp() override {
    const auto &certificates = fakebridge::TestCertificates();
    ASSERT_TRUE(certificates.Ok) << certificates.Problem;
    ::setenv(CaBundleVariable, certificates.AuthorityFile.c_str(), 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  }
  // Unset here so that later tests, and any case relying on no bundle, start without it.
  void TearDown() override { ::unsetenv(CaBundleVariable); }

  // Connects and takes items up to nkConnected.
  static bool Open(TIcsNet &net, const TFakeWebBridge &bridge) {
    // Port 0 here, because the URL carries the port. Open succeeds only if nkConnected is the only
    // item collected.
    net.Connect(bridge.Url(), 0, TTimeseal::V2);
    const TItems items = CollectUntilKind(net, nkConnected);
    return items == TItems{{nkConnected, ""}};
  }
};

// Port 0 marks a port that is not a number or is above 65535. The default port is 443 for https
// and 80 for http, and the scheme matches in any case. Trailing slashes are dropped from the base
// path, and an IPv6 host keeps its brackets.
TEST(WebBridgeParts, UrlsAreTakenApart) {
  struct TCase {
    const char *Url;
    bool Secure;
    const char *Host;
    uint16_t Port;
    const char *BasePath;
  };
  const TCase cases[] = {
      {"https://chess.example:8443/bridge/", true, "chess.example", 8443, "/bridge"},
      {"https://chess.example", true, "chess.example", 443, ""},
      {"http://chess.example", false, "chess.example", 80, ""},
      {"HTTPS://Chess.Example/a/b//", true, "Chess.Example", 443, "/a/b"},
      {"https://chess.example/", true, "chess.example", 443, ""},
      {"http://127.0.0.1:5080", false, "127.0.0.1", 5080, ""},
      {"https://chess.example:port/x", true, "chess.example", 0, "/x"},
      {"https://chess.example:70000", true, "chess.example", 0, ""},
      {"https://[::1]:8443/b", true, "[::1]", 8443, "/b"},
      {"http://[::1]", false, "[::1]", 80, ""},
  };
  for (const TCase &c : cases) {
    const TBridgeUrl url = ParseBridgeUrl(c.Url);
    EXPECT_EQ(url.Secure, c.Secure) << c.Url;
    EXPECT_EQ(url.Host, c.Host) << c.Url;
    EXPECT_EQ(url.Port, c.Port) << c.Url;
    EXPECT_EQ(url.BasePath, c.BasePath) << c.Url;
  }
}

// Relation 1 counts as our move in both board-line forms. Relation -1, a cut-short line, a line
// not starting with the tag, a line of wrong fields and the empty line do not.
TEST(WebBridgeParts, OnlyBoardLinesWithRelationOneStartTheTurn) {
  fakefics::TBoardLine board;
  board.Relation = 1;
  const std::string mine = board.ToLine();
  board.Relation = -1;
  const std::string theirs = board.ToLine();
  board.Relation = 1;
  board.OldServer = true;
  const std::string oldServer = board.ToLine();
  const std::pair<std::string, bool> cases[] = {
      {mine, true},
      {theirs, false},
      {oldServer, true},
      {"<12>" + mine.substr(4, 20), false},
      {"Game 1: " + mine, false},
      {"<12> 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 10", false},
      {"", false},
  };
  for (const auto &[line, turn] : cases)
    EXPECT_EQ(IsMyTurnLine(line), turn) << line;
}

// Id bytes other than letters, digits and '-', '_', '.', '~' are percent-escaped one byte at a
// time in uppercase hex, so an id cannot add query parameters. A time of 2^40 is clamped to
// 2147483647, while a negative time passes unchanged.
TEST(WebBridgeParts, PostTargetsEscapeTheIdAndClampTheTime) {
  struct TCase {
    const char *BasePath;
    const char *Id;
    int64_t T;
    const char *Target;
  };
  const TCase cases[] = {
      {"", "abc-1_2.3~", 0, "/api/term?id=abc-1_2.3~&t=0"},
      {"/bridge", "A9", 1500, "/bridge/api/term?id=A9&t=1500"},
      {"", "x&t=0#y z", 7, "/api/term?id=x%26t%3D0%23y%20z&t=7"},
      {"", "a\r\nb/\xc3\xa9", 1, "/api/term?id=a%0D%0Ab%2F%C3%A9&t=1"},
      {"", "big", int64_t(1) << 40, "/api/term?id=big&t=2147483647"},
      {"", "neg", -5, "/api/term?id=neg&t=-5"},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(PostTarget(c.BasePath, c.Id, c.T), c.Target) << c.Id;
}

// For certificate failures the verify result picks the text: 20 and 18 give the untrusted text, 1
// and 62 another host name, 10 expired, and 9 not yet valid. A failed connect gives the refused
// text only with ECONNREFUSED. A code with no text of its own falls back to its number.
TEST(WebBridgeParts, HttpClientErrorsHaveTheirTexts) {
  const std::string untrusted = "the server's certificate is not trusted; a private "
                                "authority's bundle can be named in OSTREL_CA_BUNDLE";
  struct TCase {
    CURLcode Code;
    long VerifyResult, OsError;
    std::string Text;
  };
  const TCase cases[] = {
      {CURLE_OPERATION_TIMEDOUT, 0, 0, "the server does not answer (timeout)"},
      {CURLE_COULDNT_RESOLVE_HOST, 0, 0, "host name not found"},
      {CURLE_COULDNT_CONNECT, 0, ECONNREFUSED, "the server refused the connection"},
      {CURLE_COULDNT_CONNECT, 0, ENETUNREACH, "cannot connect"},
      {CURLE_COULDNT_CONNECT, 0, 0, "cannot connect"},
      {CURLE_RECV_ERROR, 0, 0, "connection closed"},
      {CURLE_GOT_NOTHING, 0, 0, "connection closed"},
      {CURLE_PEER_FAILED_VERIFICATION, 20, 0, untrusted},
      {CURLE_PEER_FAILED_VERIFICATION, 18, 0, untrusted},
      {CURLE_PEER_FAILED_VERIFICATION, 1, 0, "the server's certificate is for another host name"},
      {CURLE_PEER_FAILED_VERIFICATION, 62, 0, "the server's certificate is for another host name"},
      {CURLE_PEER_FAILED_VERIFICATION, 10, 0, "the server's certificate has expired"},
      {CURLE_PEER_FAILED_VERIFICATION, 9, 0, "the server's certificate is not valid yet"},
      {CURLE_SSL_CONNECT_ERROR, 0, 0, "secure connection failed"},
      {CURLE_SSL_CACERT_BADFILE, 0, 0, "the certificate authorities' bundle cannot be read"},
      {CURLE_URL_MALFORMAT, 0, 0, "HTTP client error 3"},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(HttpErrorText(c.Code, c.VerifyResult, c.OsError), c.Text)
        << c.Code << " " << c.VerifyResult << " " << c.OsError;
}

// Exactly one stream request goes to the base path plus /api/term, with the event-stream accept,
// no-cache and user-agent headers. The connection reports timeseal None even though V2 was asked
// for.
TEST_F(WebBridge, StreamIsRequestedAtTheBasePathWithItsHeaders) {
  TFakeWebBridge bridge(fakebridge::bcLoopback, "/bridge");
  ASSERT_TRUE(bridge.Ok());
  TIcsNet net;
  ASSERT_TRUE(Open(net, bridge));
  EXPECT_TRUE(net.IsWeb());
  EXPECT_EQ(net.Timeseal(), TTimeseal::None);
  EXPECT_EQ(net.Port(), bridge.Port());
  EXPECT_TRUE(net.Connected());
  const auto requests = bridge.StreamRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Path, "/bridge/api/term");
  EXPECT_EQ(requests[0].Accept, "text/event-stream");
  EXPECT_EQ(requests[0].CacheControl, "no-cache");
  EXPECT_EQ(requests[0].UserAgent, "Ostrel ICS");
}

// Each row gets a fresh bridge and connection. The data of a p event that does not end as a prompt
// is held without a line end and joined to what follows: "x", "more" and "!" become a single line.
// Data of any other event name is plain lines, and CRLF line ends are accepted.
TEST_F(WebBridge, EventsBecomeLinesAndPrompts) {
  struct TCase {
    const char *Name;
    std::string Events;
    TItems Expected;
  };
  const TCase cases[] = {
      {"a prompt event arrives at once", "event: p\ndata: fics% \n\n", {{nkPrompt, "fics% "}}},
      {"two data lines are two lines",
       "data: first\ndata: second\n\n",
       {{nkLine, "first"}, {nkLine, "second"}}},
      {"an event of another name is server output",
       "event: out\r\ndata: hi\r\n\r\n",
       {{nkLine, "hi"}}},
      {"a prompt event without a prompt waits for the rest",
       "event: p\ndata: Game 4: \ndata: x\n\nevent: p\ndata: more\n\ndata: !\n\n",
       {{nkLine, "Game 4: "}, {nkLine, "xmore!"}}},
      {"telnet bytes are dropped as over TCP",
       "event: p\ndata: \xff\xfb\x01password: \n\n",
       {{nkPrompt, "password: "}}},
  };
  for (const TCase &c : cases) {
    TFakeWebBridge bridge;
    ASSERT_TRUE(bridge.Ok());
    TIcsNet net;
    ASSERT_TRUE(Open(net, bridge)) << c.Name;
    ASSERT_TRUE(bridge.SendEvent(c.Events)) << c.Name;
    EXPECT_EQ(CollectCount(net, c.Expected.size()), c.Expected) << c.Name;
  }
}

// The prompt event is delivered. The trailing data has no closing blank line, so it never forms an
// event and is dropped before nkClosed.
TEST_F(WebBridge, TextLeftAtTheEndOfTheStreamArrivesBeforeClosed) {
  TFakeWebBridge bridge;
  ASSERT_TRUE(bridge.Ok());
  TIcsNet net;
  ASSERT_TRUE(Open(net, bridge));
  bridge.SendEvent("event: p\ndata: unfinished\n\ndata: dropped without an empty line");
  bridge.EndStream();
  const TItems expected = {{nkPrompt, "unfinished"}, {nkClosed, ""}};
  EXPECT_EQ(CollectUntilKind(net, nkClosed), expected);
  EXPECT_FALSE(net.Connected());
}

TEST_F(WebBridge, LinesWaitForTheIdAndCarryTheTimeSinceTheTurnBegan) {
  TManualClock clock;
  TScopedClock scope(clock);
  TFakeWebBridge bridge;
  ASSERT_TRUE(bridge.Ok());
  // With automatic ids off, the bridge sends no id until SendId, so a line sent before then must
  // wait unposted.
  bridge.SetAutoId(false);
  TIcsNet net;
  ASSERT_TRUE(Open(net, bridge));

  clock.Advance(1500);
  net.SendLine("who");
  bridge.SendEvent("data: not yet\n\n");
  // Collecting the "not yet" event gives the connection a chance to post; no post may appear while
  // the id is unknown.
  CollectCount(net, 1);
  EXPECT_TRUE(bridge.Posts().empty());

  bridge.SendId("k7");
  ASSERT_TRUE(PumpUntil(net, [&] { return bridge.WaitForPosts(1, 0); }));
  EXPECT_EQ(bridge.Posts()[0].Body, "who");
  EXPECT_EQ(bridge.Posts()[0].Id, "k7");
  // 1500 ms have passed since connecting when the first line is sent, and that is the time it
  // carries even though it is posted later.
  EXPECT_EQ(bridge.Posts()[0].TimeText, "1500");

  // A board line saying it is our move starts the time again; others do not.
  fakefics::TBoardLine board;
  board.Relation = 1;
  clock.Advance(2000);
  bridge.SendEvent("data: " + board.ToLine() + "\n\n");
  CollectCount(net, 1);
  clock.Advance(250);
  net.SendLine("e4");
  board.Relation = -1;
  bridge.SendEvent("data: " + board.ToLine() + "\n\n");
  CollectCount(net, 1);
  clock.Advance(100);
  net.SendLine("draw");
  ASSERT_TRUE(PumpUntil(net, [&] { return bridge.WaitForPosts(3, 0); }));
  // The relation 1 board line resets the start, so "e4", sent 250 ms later, carries 250. "draw"
  // carries 350 because the relation -1 line did not reset it.
  EXPECT_EQ(bridge.Posts()[1].TimeText, "250");
  EXPECT_EQ(bridge.Posts()[2].TimeText, "350");
}

// Every post must come from the same remote port, which shows that all posts shared one kept
// connection. Text sent with SendUnlogged is posted unchanged after the others.
TEST_F(WebBridge, PostsGoStrictlyInOrderOverOneKeptConnection) {
  TFakeWebBridge bridge;
  ASSERT_TRUE(bridge.Ok());
  TIcsNet net;
  ASSERT_TRUE(Open(net, bridge));
  constexpr int Count = 40;
  for (int i = 0; i < Count; ++i)
    net.SendLine("tell 42 line " + std::to_string(i));
  net.SendUnlogged("secret with blanks & marks?");
  ASSERT_TRUE(PumpUntil(net, [&] { return bridge.WaitForPosts(Count + 1, 0); }));
  const auto posts = bridge.Posts();
  ASSERT_EQ(posts.size(), size_t(Count + 1));
  for (int i = 0; i < Count; ++i) {
    EXPECT_EQ(posts[i].Body, "tell 42 line " + std::to_string(i));
    EXPECT_EQ(posts[i].Path, "/api/term");
    EXPECT_EQ(posts[i].Id, bridge.CurrentId());
    EXPECT_EQ(posts[i].ContentType, "text/plain; charset=utf-8");
    EXPECT_EQ(posts[i].RemotePort, posts[0].RemotePort) << "post " << i;
  }
  EXPECT_EQ(posts.back().Body, "secret with blanks & marks?");
}

// A refused post gives an error with a "sending:" prefix; the line is not retried and the
// connection stays up. A refused stream gives an error and then nkClosed.
TEST_F(WebBridge, RefusedPostsAndStreamsShowWhy) {
  struct TCase {
    int PostStatus;
    int StreamStatus;
    TItems Expected; // after connecting, or from the start when the stream is refused
  };
  const TCase cases[] = {
      {404, 200, {{nkError, "sending: the server does not know this connection any more"}}},
      {500, 200, {{nkError, "sending: HTTP 500"}}},
      {200, 503, {{nkError, "the server answers HTTP 503"}, {nkClosed, ""}}},
      {200, 404, {{nkError, "the server answers HTTP 404"}, {nkClosed, ""}}},
  };
  for (const TCase &c : cases) {
    TFakeWebBridge bridge;
    ASSERT_TRUE(bridge.Ok());
    bridge.SetPostStatus(c.PostStatus);
    bridge.SetStreamStatus(c.StreamStatus);
    TIcsNet net;
    net.Connect(bridge.Url(), 0, TTimeseal::None);
    if (c.StreamStatus == 200) {
      ASSERT_EQ(CollectUntilKind(net, nkConnected), TItems({{nkConnected, ""}}));
      net.SendLine("finger");
      EXPECT_EQ(CollectUntilKind(net, nkError), c.Expected) << c.PostStatus;
      // A failed line is not sent again, and the stream goes on.
      EXPECT_EQ(bridge.Posts().size(), 1u);
      EXPECT_TRUE(net.Connected());
    } else {
      EXPECT_EQ(CollectUntilKind(net, nkClosed), c.Expected) << c.StreamStatus;
    }
  }
}

// Two lines are queued before the secure handshake fails. The bridge must count no request at all,
// so no queued line was sent. A self-signed certificate stays untrusted even when the test
// authority is trusted.
TEST_F(WebBridge, EachCertificateFailureSaysWhyAndNothingIsSent) {
  const std::string untrusted = "the server's certificate is not trusted; a private "
                                "authority's bundle can be named in OSTREL_CA_BUNDLE";
  struct TCase {
    fakebridge::TBridgeCert Cert;
    bool TrustTheAuthority;
    std::string Error;
  };
  const TCase cases[] = {
      {fakebridge::bcSelfSigned, true, untrusted},
      {fakebridge::bcLoopback, false, untrusted},
      {fakebridge::bcOtherHost, true, "the server's certificate is for another host name"},
      {fakebridge::bcExpired, true, "the server's certificate has expired"},
  };
  for (const TCase &c : cases) {
    if (c.TrustTheAuthority)
      ::setenv(CaBundleVariable, fakebridge::TestCertificates().AuthorityFile.c_str(), 1);
    else
      ::unsetenv(CaBundleVariable);
    TFakeWebBridge bridge(c.Cert);
    ASSERT_TRUE(bridge.Ok());
    TIcsNet net;
    net.Connect(bridge.Url(), 0, TTimeseal::None);
    net.SendLine("OstrelBot");
    net.SendLine("secret");
    const TItems expected = {{nkError, c.Error}, {nkClosed, ""}};
    EXPECT_EQ(CollectUntilKind(net, nkClosed), expected) << c.Cert;
    net.Disconnect();
    EXPECT_EQ(bridge.Requests(), 0) << c.Cert;
    EXPECT_TRUE(bridge.Posts().empty()) << c.Cert;
  }
}

TEST_F(WebBridge, PlainHttpWorksToo) {
  TFakeWebBridge bridge(fakebridge::bcPlainHttp);
  ASSERT_TRUE(bridge.Ok());
  TIcsNet net;
  ASSERT_TRUE(Open(net, bridge));
  bridge.SendEvent("data: plain\n\n");
  EXPECT_EQ(CollectCount(net, 1), TItems({{nkLine, "plain"}}));
}

// A free loopback port with nothing listening gives the refused text. A port that is not a number
// gives the general connect text.
TEST_F(WebBridge, UnreachableBridgesShowWhy) {
  struct TCase {
    std::string Url;
    const char *Error;
  };
  const TCase cases[] = {
      {"https://127.0.0.1:" + std::to_string(fakefics::UnusedLoopbackPort()),
       "the server refused the connection"},
      {"https://127.0.0.1:notaport/x", "cannot connect"},
  };
  for (const TCase &c : cases) {
    TIcsNet net;
    net.Connect(c.Url, 0, TTimeseal::None);
    const TItems expected = {{nkError, c.Error}, {nkClosed, ""}};
    EXPECT_EQ(CollectUntilKind(net, nkClosed), expected) << c.Url;
  }
}

// With keep-alive off the stream stays idle, so Disconnect must itself end the waiting stream
// within a second. The three queued lines must be posted by the time it returns, and the thread
// count must fall back to what it was before.
TEST_F(WebBridge, DisconnectEndsAWaitingStreamAtOnceAndPostsWhatIsQueued) {
  TFakeWebBridge bridge;
  ASSERT_TRUE(bridge.Ok());
  bridge.SetKeepAlive(false);
  {
    // The bridge starts its own threads when first used.
    TIcsNet warmUp;
    ASSERT_TRUE(Open(warmUp, bridge));
  }
  // Counted after a warm-up connection, so threads the bridge starts on first use are already
  // included.
  const int threadsBefore = ThreadCount();
  {
    TIcsNet net;
    ASSERT_TRUE(Open(net, bridge));
    // Events arrive in order: once this one is in, the id is known.
    bridge.SendEvent("data: ready\n\n");
    ASSERT_EQ(CollectCount(net, 1), TItems({{nkLine, "ready"}}));
    for (const char *line : {"one", "two", "three"})
      net.SendLine(line);
    const auto start = std::chrono::steady_clock::now();
    net.Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    const auto posts = bridge.Posts();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[2].Body, "three");
    EXPECT_EQ(CollectUntilKind(net, nkClosed), TItems({{nkClosed, ""}}));
    EXPECT_FALSE(net.Connected());
    EXPECT_EQ(ThreadCount(), threadsBefore);
  }
  // The next comment the bridge writes finds the stream's connection closed.
  bridge.SetKeepAlive(true);
  // Turning keep-alive back on makes the bridge write to the stream, and that write must find the
  // stream's connection closed.
  EXPECT_TRUE(bridge.WaitForNoStream());
}

// Silence is timed on the program's clock. After 59 s an event resets it, and another 59 s leaves
// the connection up. 2 s more, 61 s without data, must end it with the timeout text, so the limit
// lies between 59 and 61 s.
TEST_F(WebBridge, SilentStreamTimesOutOnTheProgramsClock) {
  TManualClock clock;
  TScopedClock scope(clock);
  TFakeWebBridge bridge;
  ASSERT_TRUE(bridge.Ok());
  bridge.SetKeepAlive(false);
  TIcsNet net;
  ASSERT_TRUE(Open(net, bridge));
  clock.Advance(59'000);
  bridge.SendEvent("data: still here\n\n");
  EXPECT_EQ(CollectCount(net, 1), TItems({{nkLine, "still here"}}));
  clock.Advance(59'000);
  EXPECT_TRUE(net.Connected());
  clock.Advance(2'000);
  const TItems expected = {{nkError, "the server does not answer (timeout)"}, {nkClosed, ""}};
  EXPECT_EQ(CollectUntilKind(net, nkClosed), expected);
}

// The log must contain the connect URL, sent lines prefixed "> " and the disconnect note, each
// ending in CRLF. Text sent with SendUnlogged must not appear. Leaving the inner block destroys
// net before the file is read.
TEST_F(WebBridge, LogShowsTheConnectAndTheLinesButNotThePassword) {
  const std::string logName =
      ::testing::TempDir() + "/ostrel_webbridge_" + std::to_string(::getpid()) + ".log";
  std::remove(logName.c_str());
  TFakeWebBridge bridge;
  ASSERT_TRUE(bridge.Ok());
  {
    TIcsNet net;
    ASSERT_TRUE(net.SetLogFile(logName));
    ASSERT_TRUE(Open(net, bridge));
    net.SendUnlogged("hunter2");
    net.SendLine("finger");
    ASSERT_TRUE(PumpUntil(net, [&] { return bridge.WaitForPosts(2, 0); }));
  }
  std::ifstream file(logName);
  const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("** connect " + bridge.Url() + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("> finger\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("** disconnected\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
  std::remove(logName.c_str());
}

// The same guest login and examined game, once over TCP and once through
// the bridge, must give the same items.
TEST_F(WebBridge, GuestLoginAndExamineAreTheSameAsOverTcp) {
  // Scripts a fake server with a guest login and with replies to "examine" and "e4" that carry the
  // start board and the board after e4.
  auto script = [](TFakeFicsServer &server) {
    server.ScriptLogin("GuestWXYZ", "");
    fakefics::TBoardLine board;
    board.Relation = 2;
    board.White = board.Black = "GuestWXYZ";
    const std::string start = board.ToLine();
    board.Ranks[4] = "----P---";
    board.Ranks[6] = "PPPP-PPP";
    board.ToMove = 'B';
    board.DoublePawn = 4;
    board.VerboseMove = "P/e2-e4";
    board.PrettyMove = "e4";
    server.Reply("examine",
                 "Starting a game in examine (scratch) mode.\n\r" + start + "\n\rfics% ");
    server.Reply("e4", "Game 1: GuestWXYZ moves: e4\n\r" + board.ToLine() + "\n\rfics% ");
  };
  // Runs the same dialogue on either transport. It reads up to the login prompt and sends "guest",
  // then reads up to the "Press return" line. It then sends an empty line, "examine" and "e4",
  // each read up to the next prompt. The server must have received exactly those four lines.
  auto play = [](TIcsNet &net, TFakeFicsServer &server) {
    TItems items = CollectUntilKind(net, nkPrompt); // login:
    net.SendLine("guest");
    auto more = CollectUntil(net, [](const TItems &got) {
      return !got.empty() && got.back().first == nkLine &&
             got.back().second.find("Press return") != std::string::npos;
    });
    items.insert(items.end(), more.begin(), more.end());
    for (const char *command : {"", "examine", "e4"}) {
      net.SendLine(command);
      more = CollectUntilKind(net, nkPrompt);
      items.insert(items.end(), more.begin(), more.end());
    }
    EXPECT_EQ(server.Received().size(), 4u);
    return items;
  };

  TItems overTcp;
  {
    TFakeFicsServer server;
    script(server);
    TIcsNet net;
    net.Connect("127.0.0.1", server.Port(), TTimeseal::None);
    overTcp = play(net, server);
  }
  TItems overBridge;
  {
    TFakeFicsServer server;
    script(server);
    TFakeWebBridge bridge;
    ASSERT_TRUE(bridge.Ok());
    // The bridge relays to this fake server's port, so both runs face the same script.
    bridge.BridgeTo(server.Port());
    TIcsNet net;
    net.Connect(bridge.Url(), 0, TTimeseal::None);
    overBridge = play(net, server);
  }
  // Checks on the TCP run, so that the final equality compares a real session rather than two
  // short or empty lists.
  ASSERT_GE(overTcp.size(), 8u);
  EXPECT_EQ(overTcp.front(), std::make_pair(nkConnected, std::string()));
  EXPECT_EQ(overTcp.back(), std::make_pair(nkPrompt, std::string("fics% ")));
  EXPECT_NE(std::find(overTcp.begin(), overTcp.end(),
                      std::make_pair(nkLine, std::string("Game 1: GuestWXYZ moves: e4"))),
            overTcp.end());
  EXPECT_EQ(overBridge, overTcp);
}

} // namespace
