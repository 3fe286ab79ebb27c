// The connection's wake descriptor: readable exactly while items wait, so a
// loop that sleeps on it never misses one.

#include "base/clock.h"
#include "demo/fakefics.h"
#include "net/connection.h"
#include "wait.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>

namespace {

using fakefics::TFakeFicsServer;

TEST(IcsNet, EveryItemWakesALoopAsleepWithoutADeadline) {
  TFakeFicsServer server;
  TIcsNet net;
  EXPECT_FALSE(WaitReadable({net.WakeDescriptor()}, 0));
  net.Connect("127.0.0.1", server.Port(), TTimeseal::None);
  ASSERT_TRUE(server.WaitForClient());

  // Lines at random moments, many of them while the loop is between finding
  // the queue empty and going to sleep.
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
  while (lines < Lines) {
    TNetItem item;
    while (net.PopItem(item))
      lines += item.Kind == nkLine ? 1 : 0;
    if (lines >= Lines)
      break;
    ++sleeps;
    // No deadline but a bound against hanging: only an item may end the sleep.
    if (!WaitReadable({net.WakeDescriptor()}, 10000)) {
      missed = true;
      break;
    }
  }
  sender.join();
  EXPECT_FALSE(missed) << "an item did not wake the loop";
  EXPECT_EQ(lines, Lines);
  EXPECT_GT(sleeps, 0);
  // Drained: nothing left to wake for.
  EXPECT_FALSE(WaitReadable({net.WakeDescriptor()}, 0));
  net.Disconnect();
  EXPECT_TRUE(WaitReadable({net.WakeDescriptor()}, 10000)) << "the closing item";
}

// A busy lobby's seek lines (and the blank lines and prompts around them)
// are gathered for a while instead of waking the loop one by one; any other
// line wakes it at once, behind them in order.
TEST(IcsNet, LinesNobodyWaitsForWakeTheLoopWhenDueOrWithTheNextOtherLine) {
  TManualClock clock;
  SetClockSource(&clock);
  TFakeFicsServer server;
  TIcsNet net;
  net.PaceOfLine = [](std::string_view line) {
    if (line.empty() || line[0] == '<')
      return TLinePace::CanWait;
    return line == "fics% " ? TLinePace::AsLineBefore : TLinePace::AtOnce;
  };
  net.Connect("127.0.0.1", server.Port(), TTimeseal::None);
  ASSERT_TRUE(server.WaitForClient());
  const auto popAll = [&net] {
    std::vector<std::string> texts;
    TNetItem item;
    while (net.PopItem(item))
      if (item.Kind == nkLine || item.Kind == nkPrompt)
        texts.push_back(item.Text);
    return texts;
  };
  const auto awake = [&net] { return WaitReadable({net.WakeDescriptor()}, 0); };
  ASSERT_TRUE(testsupport::WaitUntil(awake)) << "connected";
  popAll();

  ASSERT_TRUE(server.SendRaw("\n\r<sr> 4\n\rfics% "));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return net.UnhurriedWakeDueMs() >= 0; }));
  EXPECT_EQ(net.UnhurriedWakeDueMs(), TickMs() + UnhurriedWakeMs);
  EXPECT_FALSE(awake());
  clock.Advance(UnhurriedWakeMs - 1);
  EXPECT_FALSE(awake());
  clock.Advance(1);
  ASSERT_TRUE(testsupport::WaitUntil(awake)) << "due";
  EXPECT_EQ(popAll(), (std::vector<std::string>{"", "<sr> 4", "fics% "}));
  EXPECT_EQ(net.UnhurriedWakeDueMs(), -1);

  ASSERT_TRUE(server.SendRaw("\n\r<s> 5 w=Anna\n\rfics% "));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return net.UnhurriedWakeDueMs() >= 0; }));
  ASSERT_TRUE(server.SendRaw("\n\rAnna tells you: hi\n\rfics% "));
  ASSERT_TRUE(testsupport::WaitUntil(awake)) << "a tell wakes at once";
  EXPECT_EQ(popAll(), (std::vector<std::string>{"", "<s> 5 w=Anna", "fics% ", "",
                                                "Anna tells you: hi", "fics% "}));

  // Read together, the prompts between the lines come as lines of their own.
  ASSERT_TRUE(server.SendRaw("\n\r<s> 6 w=Anna\n\rfics% \n\r<sr> 5\n\rfics% "));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return net.UnhurriedWakeDueMs() >= 0; }));
  clock.Advance(UnhurriedWakeMs - 1);
  EXPECT_FALSE(awake());
  clock.Advance(1);
  ASSERT_TRUE(testsupport::WaitUntil(awake)) << "due";
  EXPECT_EQ(popAll(), (std::vector<std::string>{"", "<s> 6 w=Anna", "fics% ", "<sr> 5", "fics% "}));
  ASSERT_TRUE(server.SendRaw("\n\rAnna tells you: hi\n\rfics% \n\r<sr> 6\n\rfics% "));
  ASSERT_TRUE(testsupport::WaitUntil(awake)) << "a tell wakes at once";
  popAll();

  // A prompt after a mere blank line is waited for (a login's, a command's).
  ASSERT_TRUE(server.SendRaw("\n\rlogin: "));
  ASSERT_TRUE(testsupport::WaitUntil(awake)) << "a prompt after a blank line wakes at once";
  EXPECT_EQ(popAll(), (std::vector<std::string>{"", "login: "}));
  net.Disconnect();
  SetClockSource(nullptr);
}

// With no game on the board the reader takes a busy lobby's lines in
// batches, resting between reads: every line still arrives, in order, the
// next other line wakes the loop, and what is sent goes out.
TEST(IcsNet, AReaderRestingBetweenSeekLinesLosesNothing) {
  TFakeFicsServer server;
  TIcsNet net;
  net.PaceOfLine = [](std::string_view line) {
    return line.empty() || line[0] == '<' ? TLinePace::CanWait : TLinePace::AtOnce;
  };
  net.Connect("127.0.0.1", server.Port(), TTimeseal::None);
  ASSERT_TRUE(server.WaitForClient());
  net.SetLatencyMatters(false);
  std::vector<std::string> sent;
  for (int i = 0; i < 40; ++i) {
    sent.push_back("<s> " + std::to_string(i) + " w=Anna");
    ASSERT_TRUE(server.SendRaw("\n\r" + sent.back()));
    // Some arrive while the reader rests, some while it reads.
    if (i % 8 == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  sent.push_back("Anna tells you: hi");
  ASSERT_TRUE(server.SendRaw("\n\r" + sent.back() + "\n\r"));

  std::vector<std::string> received;
  while (received.empty() || received.back() != sent.back()) {
    ASSERT_TRUE(WaitReadable({net.WakeDescriptor()}, 10000)) << "the tell did not wake the loop";
    TNetItem item;
    while (net.PopItem(item))
      if (item.Kind == nkLine && !item.Text.empty())
        received.push_back(item.Text);
  }
  EXPECT_EQ(received, sent);
  net.SendLine("games");
  EXPECT_TRUE(server.Expect("games"));
  net.Disconnect();
}

} // namespace
