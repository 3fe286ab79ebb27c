// The lobby's own "games" and "who": their rows stay out of the console,
// which gets one line with their count; what is no row shows as always.

#include "guest_session.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Each case scripts one answer to a command asked by the lobby and lists the console lines that
// must show and those that must not.
TEST(ListingAnswers, WhatIsNoRowOfTheListingStillShows) {
  const struct {
    const char *Name;
    const char *Command;
    TListingKind Kind;
    std::string Answer;
    std::vector<std::string> Shown, Hidden;
  } cases[] = {
      {"no games",
       "games",
       lkGames,
       "\n\rThere are no games in progress.\n\rfics% ",
       {"There are no games in progress."},
       {"listed in the Lobby"}},
      {"a notification among the rows",
       "games",
       lkGames,
       "\n\r 12 1795 Pachy       1650 PoCk       [ br  3   0]   2:52 -  2:51 (39-39) W:  3\n\r"
       "Notification: Bob has arrived.\n\r"
       " 31 1402 Kasparek    1400 Anna       [ br  5   0]   4:00 -  4:00 (39-39) B:  9\n\r\n\r"
       "  2 games displayed (of 9 in progress).\n\rfics% ",
       {"Notification: Bob has arrived.", "-- 2 games listed in the Lobby"},
       {"Pachy", "Kasparek", "displayed"}},
      {"one player",
       "who",
       lkPlayers,
       "1500 Anna(*)\n\r\n\r 1 player displayed (of 1). (*) indicates system administrator.\n\r"
       "fics% ",
       {"-- 1 player listed in the Lobby"},
       {"Anna(*)", "displayed"}},
      {"a refusal",
       "who",
       lkPlayers,
       "who: no such list.\n\rfics% ",
       {"who: no such list."},
       {"listed in the Lobby"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh guest on its own fake server per case, so one case's console cannot affect the next.
    TGuestSession asker;
    asker.Server.Reply(c.Command, c.Answer);
    asker.Session.AskListing(c.Command, c.Kind);
    // Settle waits until the server has answered everything sent, so the listing answer has been
    // read.
    asker.Settle();
    for (const std::string &line : c.Shown)
      EXPECT_TRUE(asker.ConsoleHas(line)) << line;
    for (const std::string &line : c.Hidden)
      EXPECT_FALSE(asker.ConsoleHas(line)) << line;
    // The same command typed by the user shows in full.
    asker.Session.SendCommand(c.Command, true);
    asker.Settle();
    // When the user types the command, the summary line shows exactly when the answer had one; the
    // refusal and the empty answer have none.
    EXPECT_EQ(asker.ConsoleHas("displayed"), c.Answer.find("displayed") != std::string::npos);
  }
}

} // namespace
