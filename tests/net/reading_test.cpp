// The loop's reading: a loop asleep on what the connection names wakes for
// every line, and one wake-up hands over every whole line the socket had.

#include "demo/fakefics.h"
#include "net/connection.h"
#include "netitems.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <vector>

namespace {

using fakefics::TFakeFicsServer;

// Sleeps as the main loop does (without a bound: only the connection can
// end the wait, here cut at 10 s against hanging); false when nothing woke it.
bool SleepOnConnection(const TIcsNet &net) {
  TWakeSet wake;
  net.AddWakes(wake);
  std::vector<pollfd> watched;
  for (int fd : wake.Descriptors)
    watched.push_back({fd, POLLIN, 0});
  for (int fd : wake.Writable)
    watched.push_back({fd, POLLOUT, 0});
  return ::poll(watched.data(), watched.size(), wake.DeadlineMs >= 0 ? 0 : 10000) > 0 ||
         wake.DeadlineMs >= 0;
}

TEST(IcsNetReading, EveryLineWakesALoopAsleepWithoutADeadline) {
  TFakeFicsServer server;
  TIcsNet net;
  net.Connect("127.0.0.1", server.Port(), TTimeseal::None);
  ASSERT_TRUE(server.WaitForClient());

  // Lines at random moments, many of them while the loop is between reading
  // the socket empty and going to sleep.
  constexpr int Lines = 3000;
  std::thread sender([&] {
    std::mt19937 random(14);
    for (int i = 0; i < Lines; ++i) {
      server.SendLine("line " + std::to_string(i));
      if (random() % 3 == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    }
  });
  int lines = 0;
  int sleeps = 0;
  bool missed = false;
  bool inOrder = true;
  while (lines < Lines) {
    net.Pump();
    TNetItem item;
    while (net.PopItem(item))
      if (item.Kind == nkLine)
        inOrder = inOrder && item.Text == "line " + std::to_string(lines++);
    if (lines >= Lines)
      break;
    ++sleeps;
    if (!SleepOnConnection(net)) {
      missed = true;
      break;
    }
  }
  sender.join();
  EXPECT_FALSE(missed) << "a line did not wake the loop";
  EXPECT_EQ(lines, Lines);
  EXPECT_TRUE(inOrder);
  EXPECT_GT(sleeps, 0);
  // Nothing left to wake for but the socket itself.
  TWakeSet wake;
  net.AddWakes(wake);
  EXPECT_EQ(wake.DeadlineMs, -1);
  EXPECT_TRUE(wake.Writable.empty());
  pollfd socket{wake.Descriptors.at(0), POLLIN, 0};
  EXPECT_EQ(::poll(&socket, 1, 0), 0);
}

// A board line is handled in the wake-up it arrived in: one Pump takes every
// whole line the socket holds, and keeps an unfinished one for the next.
TEST(IcsNetReading, OneWakeHandsOverEveryWholeLineTheSocketHas) {
  TFakeFicsServer server;
  TIcsNet net;
  net.Connect("127.0.0.1", server.Port(), TTimeseal::None);
  ASSERT_EQ(testsupport::CollectUntilKind(net, nkConnected),
            testsupport::TItems({{nkConnected, ""}}));
  std::string block;
  testsupport::TItems expected;
  for (int i = 0; i < 200; ++i) {
    const std::string line = "<12> line " + std::to_string(i);
    block += line + "\n\r";
    expected.emplace_back(nkLine, line);
  }
  ASSERT_TRUE(server.SendRaw(block + "<12> unfini"));
  // One wake-up once all of it is in the socket.
  TWakeSet wake;
  net.AddWakes(wake);
  const int socket = wake.Descriptors.at(0);
  ASSERT_TRUE(testsupport::WaitUntil([&] {
    int waiting = 0;
    return ::ioctl(socket, FIONREAD, &waiting) == 0 && size_t(waiting) == block.size() + 11;
  }));
  net.Pump();
  testsupport::TItems items;
  TNetItem item;
  while (net.PopItem(item))
    items.emplace_back(item.Kind, item.Text);
  EXPECT_EQ(items, expected);
  ASSERT_TRUE(server.SendRaw("shed\n\r"));
  EXPECT_EQ(testsupport::CollectCount(net, 1), testsupport::TItems({{nkLine, "<12> unfinished"}}));
}

} // namespace
