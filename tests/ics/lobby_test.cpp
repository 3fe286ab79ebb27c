/*
 * Tests TLobby by classifying raw server lines into events and passing each to Take. Seek lines
 * add, replace or remove entries keyed by their index. Listing rows are held until the listing's
 * closing line swaps in the whole list. Clear forgets the players and that they were heard.
 */
#include "ics/classify.h"
#include "ics/lobby.h"

#include <gtest/gtest.h>

namespace {

// Feeds the lines as the session would and returns every change they made.
int Feed(TLobby &lobby, const std::vector<std::string> &lines) {
  // ORs together the change flags from every line, so one result tells all the lists that changed.
  int changes = lcNone;
  // One event serves every line; ClassifyLine fills it before each Take.
  TIcsEvent event;
  for (const std::string &line : lines) {
    ClassifyLine(line, event);
    changes |= lobby.Take(event);
  }
  return changes;
}

// Lists seeks in the lobby's iteration order, which the expected strings show ascends by index,
// e.g. "3:GuestXYZ(U) 8:Anna 12:MiloBot(C) ".
std::string SeekIndexes(const TLobby &lobby) {
  std::string out;
  for (const auto &[index, seek] : lobby.Seeks())
    out += std::to_string(index) + ":" + seek.Player + (seek.Computer ? "(C)" : "") +
           (seek.Guest ? "(U)" : "") + " ";
  return out;
}

TEST(Lobby, SeekLinesAddReplaceRemoveAndClear) {
  struct TStep {
    std::vector<std::string> Lines;
    std::string Seeks;
  };
  // Steps: a second seek at index 8 replaces Anna with Bob; "<sr>" removes 3 and 12 and skips the
  // unknown 99; a seek with index "x" and one with no player change nothing; "<sc>" clears all.
  const TStep steps[] = {
      {{"<s> 8 w=Anna ti=00 rt=1500P t=3 i=0 r=u tp=blitz c=? rr=0-9999 a=t f=f",
        "<s> 12 w=MiloBot ti=02 rt=958  t=2 i=12 r=r tp=lightning c=B rr=0-9999 a=f f=t",
        "<s> 3 w=GuestXYZ ti=01 rt=0P t=5 i=0 r=u tp=blitz c=? rr=0-9999 a=t f=f"},
       "3:GuestXYZ(U) 8:Anna 12:MiloBot(C) "},
      {{"<s> 8 w=Bob ti=00 rt=1800 t=15 i=10 r=r tp=standard c=W"}, "3:GuestXYZ(U) 8:Bob 12:MiloBot(C) "},
      {{"<sr> 3 12 99"}, "8:Bob "},
      {{"<s> x w=Eve ti=00 rt=1800 t=1 i=0 r=r tp=blitz c=W", "<s> 4 ti=00"}, "8:Bob "},
      {{"<sc>"}, ""},
  };
  TLobby lobby;
  // Nothing is heard until a seek line arrives.
  EXPECT_FALSE(lobby.SeeksHeard());
  for (const TStep &step : steps) {
    Feed(lobby, step.Lines);
    EXPECT_EQ(SeekIndexes(lobby), step.Seeks) << step.Lines.front();
  }
  EXPECT_TRUE(lobby.SeeksHeard());
}

TEST(Lobby, SeekKeepsItsTimeControlAndRating) {
  TLobby lobby;
  Feed(lobby, {"<s> 12 w=MiloBot ti=02 rt=958  t=2 i=12 r=r tp=lightning c=B rr=0-9999 a=f f=t"});
  const TLobbySeek &seek = lobby.Seeks().at(12);
  // The rating stays as the server's text, "958".
  EXPECT_EQ(seek.Rating, "958");
  EXPECT_EQ(seek.Minutes, 2);
  EXPECT_EQ(seek.Increment, 12);
  EXPECT_TRUE(seek.Rated);
  EXPECT_EQ(seek.Type, "lightning");
  EXPECT_EQ(seek.Color, "B");
}

TEST(Lobby, ListingReplacesTheListOnlyAtItsClosingLine) {
  TLobby lobby;
  const std::vector<std::string> games = {
      "",
      " 12 1795 Pachy       1650 PoCk       [ br  3   0]   2:52 -  2:51 (39-39) W:  3",
      "  2 (Exam.    0 LectureBot     0 LectureBot) [ uu  0   0] W:  1",
  };
  // Rows alone change nothing and leave the list empty.
  EXPECT_EQ(Feed(lobby, games), lcNone);
  EXPECT_TRUE(lobby.Games().empty());
  EXPECT_FALSE(lobby.GamesHeard());
  // Only the closing "displayed" line swaps in the two held rows and reports lcGames.
  EXPECT_EQ(Feed(lobby, {"", "  2 games displayed (of 23 in progress)."}), lcGames);
  ASSERT_EQ(lobby.Games().size(), 2u);
  EXPECT_EQ(lobby.Games()[0].White, "Pachy");
  EXPECT_FALSE(lobby.Games()[0].Examined);
  // The examined row is kept and marked Examined.
  EXPECT_TRUE(lobby.Games()[1].Examined);

  // "There are no games in progress." also closes a listing: an empty list that still counts as
  // heard.
  EXPECT_EQ(Feed(lobby, {"There are no games in progress."}), lcGames);
  EXPECT_TRUE(lobby.Games().empty());
  EXPECT_TRUE(lobby.GamesHeard());

  EXPECT_EQ(Feed(lobby, {"2985.BigMomma(C)                 ++++ xcx(U)", "1123^littledul",
                         " 3 players displayed (of 1055). (*) indicates system administrator."}),
            lcPlayers);
  ASSERT_EQ(lobby.Players().size(), 3u);
  // The "(C)" title marks BigMomma as a computer; xcx's "(U)" does not.
  EXPECT_TRUE(TitlesShowComputer(lobby.Players()[0].Titles));
  EXPECT_FALSE(TitlesShowComputer(lobby.Players()[1].Titles));
  // The "^" before littledul is kept as the player's status.
  EXPECT_EQ(lobby.Players()[2].Status, '^');

  lobby.Clear();
  EXPECT_FALSE(lobby.PlayersHeard());
  EXPECT_TRUE(lobby.Players().empty());
}

} // namespace
