/*
 * Runs TIcsNet against a TFakeFicsServer on the loopback interface and checks both the items it
 * queues and the bytes the server receives. Each Connect yields nkConnected or nkError first and
 * nkClosed last. Server text comes in between, as nkLine for finished lines and nkPrompt for text
 * without a line end. The netitems helpers pump the connection until a condition holds. Tests
 * cover line splitting and telnet commands, timeseal framing and ping answers, scripted logins,
 * failed and timed-out connects, disconnecting, the session log and recognising web addresses.
 */
#include "base/clock.h"
#include "demo/fakefics.h"
#include "net/connection.h"
#include "netitems.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::string_literals;
using fakefics::TFakeFicsServer;
using testsupport::CollectUntil;
using testsupport::CollectUntilKind;
using testsupport::PumpUntil;
using testsupport::TItems;

// True when an item of exactly this kind and text was collected.
bool Contains(const TItems &items, TNetItemKind kind, const std::string &text) {
  return std::find(items.begin(), items.end(), std::make_pair(kind, text)) != items.end();
}

std::string ReadFile(const std::string &name) {
  std::ifstream file(name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The process id in the name keeps test processes that run at once from sharing a file.
std::string TempFileName(const char *name) {
  return ::testing::TempDir() + "/ostrel_net_" + name + "_" + std::to_string(::getpid());
}

TEST(IcsNet, ServerTextArrivesAsLinesAndPrompts) {
  struct TCase {
    const char *Name;
    std::vector<std::string> Pieces;
    TItems Expected; // after nkConnected, up to nkClosed
  };
  // Lines may end in LF CR or CR LF. Telnet commands are removed even when split across reads. A
  // timeseal ping is removed from the text but, with timeseal off, not answered. Text still
  // unfinished when the connection closes comes out as a prompt, as "def" shows.
  const TCase cases[] = {
      {"old server: LF CR ends and echo off around the password prompt",
       {"\xff\xfc\x01Welcome\n\r", "login: ", "\xff\xfb\x01password: ",
        "\xff\xfc\x01\n\r**** Starting FICS session as Anna ****\n\rfics% "},
       {{nkLine, "Welcome"},
        {nkPrompt, "login: "},
        {nkPrompt, "password: "},
        {nkLine, ""},
        {nkLine, "**** Starting FICS session as Anna ****"},
        {nkPrompt, "fics% "}}},
      {"line split across reads, CR LF",
       {"Game 12: Anna mo", "ves: e4\r\nnext\r\n"},
       {{nkLine, "Game 12: Anna moves: e4"}, {nkLine, "next"}}},
      {"telnet command across reads",
       {"ab\xff", "\xfb\x01"
                  "cd\n"},
       {{nkLine, "abcd"}}},
      {"ping inside a line, timeseal off", {"ab[G]\0cd\n"s}, {{nkLine, "abcd"}}},
      {"unterminated rest at the end", {"abc\r\ndef"}, {{nkLine, "abc"}, {nkPrompt, "def"}}},
  };
  for (const TCase &c : cases) {
    TFakeFicsServer server;
    TIcsNet net;
    net.Connect("127.0.0.1", server.Port(), TTimeseal::None);
    ASSERT_TRUE(server.WaitForClient()) << c.Name;
    // The pieces come while the loop runs, each in a read of its own.
    std::thread sender([&] {
      EXPECT_TRUE(server.SendInPieces(c.Pieces)) << c.Name;
      // Whatever was sent before the drop still arrives, in order.
      server.Drop();
    });
    const TItems items = CollectUntilKind(net, nkClosed);
    sender.join();
    TItems expected = c.Expected;
    // Each case lists only the server text, so the opening and closing items are added here.
    expected.insert(expected.begin(), {nkConnected, ""});
    expected.push_back({nkClosed, ""});
    EXPECT_EQ(items, expected) << c.Name;
    net.Disconnect();
  }
}

TEST(IcsNet, PromptArrivesAtOnceWithoutNewline) {
  TFakeFicsServer server;
  TIcsNet net;
  net.Connect("127.0.0.1", server.Port(), TTimeseal::None);
  ASSERT_TRUE(server.WaitForClient());
  // The login prompt has no line end, yet it comes out as nkPrompt while the connection stays
  // open.
  server.SendLoginPrompt();
  const TItems items = CollectUntilKind(net, nkPrompt);
  EXPECT_TRUE(Contains(items, nkPrompt, "login: "));
  EXPECT_TRUE(net.Connected());
}

TEST(IcsNet, PlainLinesGoOutWithLineFeedAndPingsStayUnanswered) {
  TFakeFicsServer server;
  TIcsNet net;
  // "localhost" is resolved by name here, unlike the numeric address in the other tests.
  net.Connect("localhost", server.Port(), TTimeseal::None);
  ASSERT_EQ(CollectUntilKind(net, nkConnected), TItems({{nkConnected, ""}}));
  ASSERT_TRUE(server.WaitForClient());
  ASSERT_TRUE(server.SendPing());
  server.SendLine("marker");
  ASSERT_TRUE(Contains(CollectUntilKind(net, nkLine), nkLine, "marker"));
  net.SendLine("finger Anna");
  const auto line = server.NextLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Text, "finger Anna");
  // Without timeseal a sent line goes out as plain text, no hello is sent and the ping above gets
  // no answer.
  EXPECT_FALSE(line->Framed);
  EXPECT_EQ(server.PingAnswers(), 0);
  EXPECT_FALSE(server.WaitForHello(0));
}

TEST(IcsNet, TimesealFramesDecodeOnTheServer) {
  for (int version : {1, 2}) {
    // The manual clock drives the timeseal stamps. The server reads 123 at 20,000,123 and, after
    // the advance below, 5 at 30,000,005: each time, the clock's value modulo 10,000,000.
    TManualClock clock(20'000'123);
    TScopedClock scope(clock);
    TFakeFicsServer server;
    TIcsNet net;
    net.Connect("127.0.0.1", server.Port(), static_cast<TTimeseal>(version));
    // The hello goes out once the connection is up, so the loop is pumped until the server has it.
    ASSERT_TRUE(PumpUntil(net, [&] { return server.WaitForHello(0).has_value(); })) << version;
    const auto hello = server.WaitForHello(0);
    EXPECT_EQ(hello->Text,
              version == 1 ? "TIMESTAMP|ostrel|Ostrel ICS|" : "TIMESEAL2|ostrel|Ostrel ICS|");
    EXPECT_EQ(hello->Stamp, 123);

    clock.Advance(10'000'000 - 123 + 5);
    net.SendLine("set style 12");
    const auto line = server.NextLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Text, "set style 12");
    EXPECT_TRUE(line->Framed);
    EXPECT_EQ(line->Stamp, 5);

    // Two pings in one write and one inside a line: each answered once.
    server.SendRaw("[G]\0[G]\0"s);
    server.SendRaw("ab[G]\0cd\n\r"s);
    TItems items;
    EXPECT_TRUE(PumpUntil(
        net, [&] { return server.PingAnswers() >= 3 && Contains(items, nkLine, "abcd"); }, &items))
        << version;
    // The empty line acts as a marker: once the server has it, every answer sent before it has
    // arrived. The count of exactly 3 therefore also shows that no ping was answered twice.
    net.SendLine("");
    EXPECT_TRUE(server.Expect(""));
    EXPECT_EQ(server.PingAnswers(), 3);
    EXPECT_EQ(server.Problems(), std::vector<std::string>{}) << version;
  }
}

TEST(IcsNet, ScriptedLoginsOverOldServerLineEnds) {
  struct TCase {
    std::string Handle, Password;
    std::vector<std::string> Sent;
    std::string SessionLine;
  };
  const TCase cases[] = {
      {"Anna", "s3cret", {"Anna", "s3cret"}, "**** Starting FICS session as Anna ****"},
      {"GuestQWRT", "", {"guest", ""}, "**** Starting FICS session as GuestQWRT(U) ****"},
  };
  for (const TCase &c : cases) {
    TFakeFicsServer server;
    server.ScriptLogin(c.Handle, c.Password);
    TIcsNet net;
    net.Connect("127.0.0.1", server.Port(), TTimeseal::V2);
    ASSERT_TRUE(Contains(CollectUntilKind(net, nkPrompt), nkPrompt, "login: ")) << c.Handle;
    for (const std::string &line : c.Sent)
      net.SendLine(line);
    // Collecting stops at the fics% prompt that follows the session line.
    const TItems items = CollectUntil(
        net, [](const TItems &got) { return !got.empty() && got.back().second == "fics% "; });
    EXPECT_TRUE(Contains(items, nkLine, c.SessionLine)) << c.Handle;
    for (const std::string &line : c.Sent)
      EXPECT_TRUE(server.Expect(line)) << c.Handle;
    EXPECT_EQ(server.WaitForHello()->Text, "TIMESEAL2|ostrel|Ostrel ICS|");
  }
}

TEST(IcsNet, TwoFailedConnectsKeepTheirPairsInOrder) {
  const uint16_t port = fakefics::UnusedLoopbackPort();
  TIcsNet net;
  net.Connect("127.0.0.1", port, TTimeseal::None);
  // The second Connect is issued before the first has failed. Waiting for two nkClosed items shows
  // that each attempt gives its own nkError and nkClosed pair, in order and not interleaved.
  net.Connect("127.0.0.1", port, TTimeseal::V2);
  const TItems items = CollectUntilKind(net, nkClosed, 2);
  ASSERT_EQ(items.size(), 4u);
  const TNetItemKind kinds[] = {nkError, nkClosed, nkError, nkClosed};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(items[i].first, kinds[i]) << i;
  // The error text names the address and port that were tried.
  EXPECT_NE(items[0].second.find("127.0.0.1:" + std::to_string(port)), std::string::npos)
      << items[0].second;
  EXPECT_FALSE(net.Connected());
}

TEST(IcsNet, DisconnectLeavesTheConnectionsLastItems) {
  TFakeFicsServer server;
  TIcsNet net;
  net.Connect("127.0.0.1", server.Port(), TTimeseal::V2);
  ASSERT_TRUE(server.WaitForClient());
  // Half a line with no line end is still pending in TIcsNet when Disconnect is called.
  server.SendRaw("half a li");
  CollectUntilKind(net, nkConnected);
  ASSERT_TRUE(PumpUntil(net, [&] { return server.WaitForHello(0).has_value(); }));
  ASSERT_TRUE(net.Connected());
  server.Stall();
  net.Disconnect();
  EXPECT_FALSE(net.Connected());
  // The unfinished line and the close stay for the session.
  TNetItem item;
  TItems items;
  // After Disconnect the queue is read straight with PopItem, without pumping. The closed
  // connection's items stay queued and end with nkClosed.
  while (net.PopItem(item))
    items.emplace_back(item.Kind, item.Text);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back(), std::make_pair(nkClosed, ""s));
  server.Stall(false);
  // Once no longer stalled, the server sees the client has gone, so Disconnect closed the socket.
  EXPECT_TRUE(server.WaitForClientGone());
  net.SendLine("after the end"); // dropped silently
}

TEST(IcsNet, ConnectedFollowsTheConnection) {
  TFakeFicsServer server;
  TIcsNet net;
  EXPECT_FALSE(net.Connected());
  net.SendLine("nobody listens"); // no connection: nothing happens
  net.Connect("127.0.0.1", server.Port(), TTimeseal::None);
  CollectUntilKind(net, nkConnected);
  EXPECT_TRUE(net.Connected());
  ASSERT_TRUE(server.WaitForClient());
  server.Drop();
  CollectUntilKind(net, nkClosed);
  EXPECT_FALSE(net.Connected());
  // Disconnect after the server dropped the connection changes nothing.
  net.Disconnect();
  EXPECT_FALSE(net.Connected());
}

TEST(IcsNet, ConnectTimesOutOnTheProgramsClock) {
  // The connect timeout is measured on the scoped manual clock, so the test moves time itself
  // instead of waiting ConnectTimeoutMs.
  TManualClock clock;
  TScopedClock scope(clock);
  // A listener that never accepts, its backlog filled: further connects get
  // no answer at all.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), size), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size), 0);
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {
    // The result of each connect is ignored; the fillers only have to occupy the backlog.
    fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
    ::connect(fillers.back(), reinterpret_cast<sockaddr *>(&address), size);
  }

  TIcsNet net;
  net.Connect("127.0.0.1", ntohs(address.sin_port), TTimeseal::V1);
  net.SendLine("too early"); // no socket yet: nothing is written
  TNetItem item;
  // Right after Connect nothing has been queued yet.
  EXPECT_FALSE(net.PopItem(item));
  const TItems items = CollectUntil(net, [&](const TItems &got) {
    // Each check of the condition advances the clock by a tenth of the timeout, so about ten pumps
    // pass before the connect runs out of time.
    clock.Advance(ConnectTimeoutMs / 10);
    return !got.empty() && got.back().first == nkClosed;
  });
  // A timed-out connect yields only nkError and nkClosed, never nkConnected.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].first, nkError);
  EXPECT_NE(items[0].second.find("timeout"), std::string::npos) << items[0].second;
  EXPECT_EQ(items[1].first, nkClosed);
  for (int fd : fillers)
    ::close(fd);
  ::close(listener);
}

TEST(IcsNet, LogHoldsEveryLineButThePassword) {
  const std::string logName = TempFileName("log");
  // A file left from an earlier run is removed, so the log holds only this run.
  std::remove(logName.c_str());
  uint16_t port = 0;
  {
    TFakeFicsServer server;
    port = server.Port();
    TIcsNet net;
    // The log is set before connecting, so the connect note is its first entry.
    ASSERT_TRUE(net.SetLogFile(logName));
    net.Disconnect(); // nothing open: no "disconnected" line
    net.Connect("127.0.0.1", server.Port(), TTimeseal::V2);
    ASSERT_TRUE(PumpUntil(net, [&] { return server.WaitForHello(0).has_value(); }));
    server.SendLine("Welcome");
    server.SendLoginPrompt();
    CollectUntilKind(net, nkPrompt);
    net.SendLine("Anna");
    // SendUnlogged sends the password like any line but keeps it out of the log. The server's
    // Expect and the missing secret-word below confirm both halves.
    net.SendUnlogged("secret-word");
    ASSERT_TRUE(server.Expect("Anna"));
    ASSERT_TRUE(server.Expect("secret-word"));
    server.SendPing();
    ASSERT_TRUE(PumpUntil(net, [&] { return server.PingAnswers() >= 1; }));
    net.Disconnect();
    net.Disconnect(); // already closed: no second line
  }
  const std::string log = ReadFile(logName);
  std::remove(logName.c_str());
  EXPECT_EQ(log.find("secret-word"), std::string::npos);
  std::vector<std::string> entries;
  std::istringstream lines(log);
  // Each log line is a time to the millisecond and a blank, then "<" for received text, ">" for
  // sent text or "**" for the connection's own notes. It ends in CR, before the LF that getline
  // removes.
  const std::regex shape(R"(\d\d:\d\d:\d\d\.\d\d\d (<|>|\*\*) .*\r)");
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(std::regex_match(line, shape)) << line;
    // 13 is the length of the time and its blank, and 14 adds the final CR, so only the entry text
    // remains.
    entries.push_back(line.substr(13, line.size() - 14));
  }
  // Neither the timeseal hello nor the ping itself appears, only the note that it was answered.
  // The prompt is logged with its trailing blank.
  const std::vector<std::string> expected = {
      "** connect 127.0.0.1:" + std::to_string(port) + " timeseal=2",
      "< Welcome",
      "< login: ",
      "> Anna",
      "** timeseal ping answered",
      "** disconnected",
  };
  ASSERT_EQ(entries.size(), expected.size()) << log;
  EXPECT_EQ(entries, expected);
}

TEST(IcsNet, LogFileInUseIsRefusedWithAMessage) {
  const std::string logName = TempFileName("busy");
  TIcsNet first, second;
  ASSERT_TRUE(first.SetLogFile(logName));
  std::string error;
  // A file already used by another TIcsNet is refused, and the message names it.
  EXPECT_FALSE(second.SetLogFile(logName, &error));
  EXPECT_NE(error.find(logName), std::string::npos);
  // An empty name is accepted even right after a refusal.
  EXPECT_TRUE(second.SetLogFile(""));
  // A path that cannot be opened fails with a message as well.
  EXPECT_FALSE(first.SetLogFile("/nonexistent-dir/x.log", &error));
  EXPECT_FALSE(error.empty());
  std::remove(logName.c_str());
}

TEST(IcsNet, WebAddressesAreRecognised) {
  // The scheme is matched without regard to case and must be followed by two slashes; a plain host
  // name is not a web address.
  const std::pair<const char *, bool> cases[] = {
      {"http://bridge.example", true},
      {"HTTPS://bridge.example:8443/b", true},
      {"freechess.org", false},
      {"http:/x", false},
      {"", false},
  };
  for (auto [text, web] : cases)
    EXPECT_EQ(TIcsNet::IsWebUrl(text), web) << text;
}

} // namespace
