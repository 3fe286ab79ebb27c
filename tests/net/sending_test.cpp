// Lines go out without ever waiting for the server: a server that stops
// reading does not hold the caller, is given up after the stall limit, and
// lines queued behind it are stamped when they really go out.

#include "base/clock.h"
#include "demo/fakefics.h"
#include "net/connection.h"
#include "netitems.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <vector>

namespace {

using fakefics::TFakeFicsServer;
using testsupport::PumpUntil;
using SteadyClock = std::chrono::steady_clock;

constexpr auto WaitLimit = std::chrono::seconds(10);
// Far more than the socket buffers of both ends take together.
constexpr int BacklogLines = 512;
const std::string BacklogLine(64 * 1024, 'x');

// Runs the connection as the main loop does, sleeping on what it names
// between turns, until an item of the kind arrives; empty when it did not
// come within the limit.
std::vector<TNetItem> ItemsUntil(TIcsNet &net, TNetItemKind kind) {
  std::vector<TNetItem> items;
  const auto deadline = SteadyClock::now() + WaitLimit;
  while (SteadyClock::now() < deadline) {
    net.Pump();
    TNetItem item;
    while (net.PopItem(item)) {
      items.push_back(item);
      if (item.Kind == kind)
        return items;
    }
    TWakeSet wake;
    net.AddWakes(wake);
    // In real time, so that waiting leaves a manual clock alone.
    std::vector<pollfd> watched;
    for (int fd : wake.Descriptors)
      watched.push_back({fd, POLLIN, 0});
    for (int fd : wake.Writable)
      watched.push_back({fd, POLLOUT, 0});
    ::poll(watched.data(), watched.size(), wake.DeadlineMs >= 0 ? 1 : 100);
  }
  return {};
}

// Sends the backlog on another thread, so a write that waits shows as a
// failure instead of a hang.
bool SendBacklog(TIcsNet &net) {
  auto sending = std::async(std::launch::async, [&net] {
    for (int i = 0; i < BacklogLines; ++i)
      net.SendLine(BacklogLine);
  });
  return sending.wait_for(WaitLimit) == std::future_status::ready;
}

bool HelloArrived(TIcsNet &net, TFakeFicsServer &server) {
  return PumpUntil(net, [&] { return server.WaitForHello(0).has_value(); });
}

TEST(IcsNet, AServerThatStopsReadingNeverHoldsTheSenderAndIsGivenUp) {
  TManualClock clock(1'000'000);
  TScopedClock scope(clock);
  TFakeFicsServer server;
  TIcsNet net;
  net.Connect("127.0.0.1", server.Port(), TTimeseal::None);
  ASSERT_TRUE(server.WaitForClient());
  ASSERT_FALSE(ItemsUntil(net, nkConnected).empty());
  server.Stall();
  ASSERT_TRUE(SendBacklog(net)) << "a write waited for the server";
  EXPECT_TRUE(net.Connected());
  // The loop now wakes when the socket has room, or at the stall limit.
  TWakeSet wake;
  net.AddWakes(wake);
  EXPECT_EQ(wake.Writable.size(), 1u);
  EXPECT_EQ(wake.DeadlineMs, TickMs() + SendStallLimitMs);

  clock.Advance(SendStallLimitMs);
  const std::vector<TNetItem> items = ItemsUntil(net, nkClosed);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Kind, nkError);
  EXPECT_EQ(items[0].Text, "the server has not taken what we sent for 30 s");
  EXPECT_FALSE(net.Connected());

  const auto began = SteadyClock::now();
  net.Disconnect();
  EXPECT_LT(SteadyClock::now() - began, std::chrono::seconds(1));
}

TEST(IcsNet, DisconnectGivesUpOnBytesTheServerDoesNotTake) {
  TFakeFicsServer server;
  TIcsNet net;
  net.Connect("127.0.0.1", server.Port(), TTimeseal::V1);
  ASSERT_TRUE(HelloArrived(net, server));
  server.Stall();
  ASSERT_TRUE(SendBacklog(net)) << "a write waited for the server";
  // The loop goes on reading meanwhile.
  server.SendLine("still talking");
  ASSERT_TRUE(testsupport::CollectUntil(net, [](const testsupport::TItems &items) {
                return !items.empty() && items.back().second == "still talking";
              }).size());
  const auto began = SteadyClock::now();
  net.Disconnect();
  EXPECT_LT(SteadyClock::now() - began, std::chrono::seconds(1));
  EXPECT_FALSE(ItemsUntil(net, nkClosed).empty());
}

TEST(IcsNet, ALineQueuedBehindAStalledServerIsStampedWhenItGoesOut) {
  TManualClock clock(30'000'000);
  TScopedClock scope(clock);
  TFakeFicsServer server;
  TIcsNet net;
  net.Connect("127.0.0.1", server.Port(), TTimeseal::V1);
  ASSERT_TRUE(HelloArrived(net, server));
  server.Stall();
  ASSERT_TRUE(SendBacklog(net));
  net.SendLine("marker");
  clock.Advance(4321);
  server.Stall(false);
  std::optional<fakefics::TReceivedLine> line;
  int backlog = 0;
  while (PumpUntil(
             net, [&] { return (line = server.NextLine(0)).has_value(); }, nullptr, 10000) &&
         line->Text != "marker")
    ++backlog;
  ASSERT_TRUE(line);
  EXPECT_EQ(backlog, BacklogLines);
  EXPECT_TRUE(line->Framed);
  EXPECT_EQ(line->Stamp, 4321);
  EXPECT_TRUE(server.Problems().empty());
}

} // namespace
