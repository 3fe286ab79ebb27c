// A busy lobby's seek news waits a little to be read in one go; any other
// line, an open game or the engine playing keeps the input read at once.

#include "base/clock.h"
#include "guest_session.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

bool WatchesInput(const TIcsSession &session) {
  TWakeSet wake;
  session.AddWakes(wake);
  return !wake.Descriptors.empty();
}

struct TGatherCase {
  const char *Name;
  const char *Line;
  std::function<void(TIcsSession &)> SetUp;
  bool Gathers;
};

TEST(LobbyWakes, OnlySeekNewsWithNothingElseOnWaitsToBeGathered) {
  const TGatherCase cases[] = {
      {"a seek", "<s> 7 w=Seeker ti=00 rt=1500 t=3 i=0 r=r tp=blitz c=? rr=0-9999 a=t f=f", nullptr,
       true},
      {"seeks removed", "<sr> 7 8", nullptr, true},
      {"a tell", "Seeker tells you: hello", nullptr, false},
      {"a seek while a game is open",
       "<s> 9 w=Seeker ti=00 rt=1500 t=3 i=0 r=r tp=blitz c=? rr=0-9999 a=t f=f",
       [](TIcsSession &session) { session.GetGame(5); }, false},
      {"a seek while the engine plays",
       "<s> 9 w=Seeker ti=00 rt=1500 t=3 i=0 r=r tp=blitz c=? rr=0-9999 a=t f=f",
       [](TIcsSession &session) { session.EnginePlays = true; }, false},
  };
  for (const TGatherCase &test : cases) {
    SCOPED_TRACE(test.Name);
    TGuestSession guest;
    guest.Settle();
    if (test.SetUp)
      test.SetUp(guest.Session);
    bool seen = false;
    guest.Session.OnEvent = [&](const TIcsEvent &event) { seen = seen || event.Kind != iePrompt; };
    ASSERT_TRUE(guest.Server.SendLine(test.Line));
    ASSERT_TRUE(guest.PollUntil([&] { return seen; }));
    EXPECT_EQ(WatchesInput(guest.Session), !test.Gathers);
    if (!test.Gathers)
      continue;
    TWakeSet wake;
    guest.Session.AddWakes(wake);
    EXPECT_GT(wake.DeadlineMs, 0);
    EXPECT_LE(wake.DeadlineMs, TickMs() + TIcsSession::LobbyGatherMs);
    // A read that brings nothing ends the gathering: idle, the input is
    // watched again and nothing is due.
    guest.Session.Poll();
    EXPECT_TRUE(WatchesInput(guest.Session));
  }
}

TEST(LobbyWakes, ACommandSentEndsTheGathering) {
  TGuestSession guest;
  guest.Settle();
  bool seen = false;
  guest.Session.OnEvent = [&](const TIcsEvent &event) { seen = seen || event.Kind == ieSeek; };
  ASSERT_TRUE(guest.Server.SendLine(
      "<s> 7 w=Seeker ti=00 rt=1500 t=3 i=0 r=r tp=blitz c=? rr=0-9999 a=t f=f"));
  ASSERT_TRUE(guest.PollUntil([&] { return seen; }));
  ASSERT_FALSE(WatchesInput(guest.Session));
  guest.Session.SendCommand("finger", true);
  EXPECT_TRUE(WatchesInput(guest.Session));
}

} // namespace
