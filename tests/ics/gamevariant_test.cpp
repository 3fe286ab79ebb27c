/*
 * Tests that a session fed raw server lines follows variant games: a crazyhouse game with drops
 * and holdings lines, a game joined midway that only a holdings line marks as crazyhouse, and a
 * wild/fr castle. It also checks that bad variant input leaves every game on standard rules and
 * puts a notice in the console, and that game-type names map to rules. Each test builds its own
 * TIcsSession and checks its state only after the lines are fed.
 */
#include "chess/fen.h"
#include "chess/notation.h"
#include "chess/pgn.h"
#include "ics/classify.h"
#include "ics/gametype.h"
#include "ics/session.h"
#include "session_feed.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Scans every console line for a substring, so a notice is found wherever it sits inside a line.
bool ConsoleHas(TIcsSession &session, const std::string &part) {
  for (const TChatLine &line : session.Console().Lines)
    if (line.Text.find(part) != std::string::npos)
      return true;
  return false;
}

// An observed crazyhouse game as the server sends it: board lines, drops in
// them, and the pieces in hand after each change.
const std::vector<std::string> CrazyhouseLines = {
    "{Game 12 (GuestA vs. GuestB) Creating unrated crazyhouse match.}",
    "<12> rnbqkbnr pppppppp -------- -------- ----P--- -------- PPPP-PPP RNBQKBNR B 4 1 1 1 1 0 "
    "12 GuestA GuestB 0 3 0 39 39 180 180 1 P/e2-e4 (0:00) e4 0 1 0",
    "<12> rnbqkbnr ppp-pppp -------- ---p---- ----P--- -------- PPPP-PPP RNBQKBNR W 3 1 1 1 1 0 "
    "12 GuestA GuestB 0 3 0 39 39 180 180 2 P/d7-d5 (0:00) d5 0 1 0",
    "<12> rnbqkbnr ppp-pppp -------- ---P---- -------- -------- PPPP-PPP RNBQKBNR B -1 1 1 1 1 0 "
    "12 GuestA GuestB 0 3 0 39 39 178 180 2 P/e4-d5 (0:02) exd5 0 1 0",
    "<b1> game 12 white [P] black []",
    "<12> rnb-kbnr ppp-pppp -------- ---q---- -------- -------- PPPP-PPP RNBQKBNR W -1 1 1 1 1 0 "
    "12 GuestA GuestB 0 3 0 39 39 178 177 3 Q/d8-d5 (0:03) Qxd5 0 1 0",
    "<b1> game 12 white [P] black [P]",
    "<12> rnb-kbnr ppp-pppp -------- ---q---- --P----- -------- PPPP-PPP RNBQKBNR B -1 1 1 1 1 0 "
    "12 GuestA GuestB 0 3 0 39 39 176 177 3 P/@@-c4 (0:02) P@c4 0 1 0",
    "<b1> game 12 white [] black [P]",
    "<12> rnb-kbnr ppp-pppp -------- q------- --P----- -------- PPPP-PPP RNBQKBNR W -1 1 1 1 1 0 "
    "12 GuestA GuestB 0 3 0 39 39 176 176 4 Q/d5-a5 (0:01) Qa5 0 1 0",
    "<12> rnb-kbnr ppp-pppp -------- q------- --P----- -----N-- PPPP-PPP RNBQKB-R B -1 1 1 1 1 0 "
    "12 GuestA GuestB 0 3 0 39 39 175 176 4 N/g1-f3 (0:01) Nf3 0 1 0",
    "<12> rnb-kbnr ppp-pppp -------- q------- --P-p--- -----N-- PPPP-PPP RNBQKB-R W -1 1 1 1 1 0 "
    "12 GuestA GuestB 0 3 0 39 39 175 174 5 P/@@-e4 (0:02) P@e4 0 1 0",
    "<b1> game 12 white [] black []",
};

TEST(IcsVariantGame, FollowsACrazyhouseGameWithDropsAndHoldings) {
  TIcsSession session;
  for (const std::string &line : CrazyhouseLines)
    Feed(session, line);
  ASSERT_EQ(session.Games.size(), 1u);
  const TIcsGame &game = *session.Games[0];
  EXPECT_EQ(game.GameType, "crazyhouse");
  // Drops come from board lines whose move reads "P/@@-c4" and appear in SAN as "P@c4".
  EXPECT_EQ(Sans(game),
            (std::vector<std::string>{"e4", "d5", "exd5", "Qxd5", "P@c4", "Qa5", "Nf3", "P@e4"}));
  // The game starts from the usual position, so the holdings alone do not force a start FEN.
  EXPECT_EQ(game.Game.StartFen, StandardFen) << "the standard start needs no FEN";
  // The key ends with the pieces in hand in brackets; "[]" because the last drop used black's only
  // held pawn.
  EXPECT_EQ(PositionKey(game.Game.Pos),
            "rnb1kbnr/ppp1pppp/8/q7/2P1p3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq -");
  // After the fifth move, P@c4, white's hand is empty and black still holds the pawn taken on d5,
  // shown lowercase as "[p]" with black to move.
  EXPECT_EQ(game.Game.Keys[5], "rnb1kbnr/ppp1pppp/8/3q4/2P5/8/PPPP1PPP/RNBQKBNR[p] b KQkq -");
  const TPgnFields fields = game.PgnFields();
  const auto variant = std::find(fields.Tags.begin(), fields.Tags.end(),
                                 std::pair<std::string, std::string>{"Variant", "crazyhouse"});
  EXPECT_NE(variant, fields.Tags.end());
  // No line of this game was turned away.
  EXPECT_FALSE(ConsoleHas(session, "ignored"));
}

TEST(IcsVariantGame, HoldingsRepairAGameJoinedLate) {
  TIcsSession session;
  // No start line: the holdings line alone tells that this is crazyhouse.
  Feed(session, CrazyhouseLines[9]);
  // CrazyhouseLines[9] is the Qa5 board line and [8] the holdings line "white [] black [P]", so
  // the holdings arrive after the first board seen.
  Feed(session, CrazyhouseLines[8]);
  const TIcsGame &game = *session.Games[0];
  EXPECT_EQ(game.Rules.Variant, TVariant::Crazyhouse);
  // Black's one held pawn comes only from the holdings line, since no drop or capture was seen
  // yet.
  EXPECT_EQ(game.Game.Pos.Hand[TSide::Black][ptPawn], 1);
  Feed(session, CrazyhouseLines[10]);
  Feed(session, CrazyhouseLines[11]);
  // Only the moves seen since joining are listed, not those before the first board.
  EXPECT_EQ(Sans(game), (std::vector<std::string>{"Nf3", "P@e4"}));
  // The P@e4 drop, not a holdings line, empties black's hand: the final "black []" line is never
  // fed.
  EXPECT_EQ(game.Game.Pos.Hand[TSide::Black][ptPawn], 0);
}

TEST(IcsVariantGame, BadVariantInputIsIgnoredWithANotice) {
  struct TCase {
    std::vector<std::string> Lines;
    const char *Notice;
  };
  const std::string blitzStart = "{Game 12 (GuestA vs. GuestB) Creating unrated blitz match.}";
  // Cases: holdings for a game the session never heard of; holdings in a blitz game; a blitz game
  // whose board shows the crazyhouse drop, with holdings lines left out; and a variant with
  // unknown rules.
  const TCase cases[] = {
      {{"<b1> game 99 white [P] black []"}, "Game 99: pieces in hand for a game that is not"},
      {{blitzStart, CrazyhouseLines[1], "<b1> game 12 white [P] black []"},
       "Game 12: pieces in hand for a blitz game are ignored"},
      {{blitzStart, CrazyhouseLines[1], CrazyhouseLines[2], CrazyhouseLines[3], CrazyhouseLines[5],
        CrazyhouseLines[7]},
       "Game 12: the drop P@c4 has no place in a blitz game"},
      {{"{Game 12 (GuestA vs. GuestB) Creating rated atomic match.}"},
       "Game 12: the rules of \"atomic\" are not known here"},
  };
  for (const TCase &c : cases) {
    // A fresh session per case, so notices and games from one case cannot satisfy the next.
    TIcsSession session;
    for (const std::string &line : c.Lines)
      Feed(session, line);
    EXPECT_TRUE(ConsoleHas(session, c.Notice)) << c.Notice;
    // In the first case no game may exist, so this loop can check nothing.
    for (const auto &game : session.Games)
      EXPECT_EQ(game->Rules.Variant, TVariant::Standard) << c.Notice;
  }
}

TEST(IcsVariantGame, WildFrCastlesWithTheRookFromTheServersFiles) {
  TIcsSession session;
  Feed(session, "{Game 7 (GuestA vs. GuestB) Creating rated wild/fr match.}");
  // King d1, castling rooks c1 and f1: the long castle swaps king and rook.
  Feed(session, "<12> nbrkbrqn pppppppp -------- -------- -------- -------- PPPPPPPP NBRKBRQN W -1 "
                "1 1 1 1 0 7 GuestA GuestB 0 3 0 39 39 180 180 1 none (0:00) none 0 1 0");
  // White's back rank goes from NBRKBRQN to NBKRBRQN: king d1 to c1 and rook c1 to d1.
  Feed(session, "<12> nbrkbrqn pppppppp -------- -------- -------- -------- PPPPPPPP NBKRBRQN B -1 "
                "0 0 1 1 1 7 GuestA GuestB 0 3 0 39 39 180 180 1 o-o-o (0:00) O-O-O 0 1 0");
  ASSERT_EQ(session.Games.size(), 1u);
  const TIcsGame &game = *session.Games[0];
  // The wild/fr type turns on Chess960 castling for the position.
  EXPECT_TRUE(game.Game.Pos.Chess960);
  EXPECT_EQ(Sans(game), std::vector<std::string>{"O-O-O"});
  const TMove castle = game.Game.Moves[0];
  // In UCI the castle reads as the king moving to its target square, c1.
  EXPECT_EQ(MoveToUci(castle), "d1c1");
  // Sent back to the server, the castle keeps the server's own "o-o-o".
  EXPECT_EQ(MoveToServer(castle), "o-o-o");
  // The shuffled start is not the standard one, so the PGN carries a FEN tag.
  EXPECT_NE(WritePgn(game.Game, "GuestA", "GuestB", "e", "*", {}).find("[FEN \"nbrkbrqn/"),
            std::string::npos);
}

TEST(GameType, NamesMapToRules) {
  struct TCase {
    const char *Type;
    bool Known;
    TVariant Variant;
    bool Chess960;
    const char *Pgn;
  };
  // Known wild types other than fr keep standard rules and no PGN variant; atomic, bughouse and
  // wild/9 have no rules at all.
  const TCase cases[] = {
      {"blitz", true, TVariant::Standard, false, ""},
      {"wild/1", true, TVariant::Standard, false, ""},
      {"wild/8a", true, TVariant::Standard, false, ""},
      {"wild/fr", true, TVariant::Standard, true, "fischerandom"},
      {"crazyhouse", true, TVariant::Crazyhouse, false, "crazyhouse"},
      {"suicide", true, TVariant::Suicide, false, "suicide"},
      {"losers", true, TVariant::Losers, false, "losers"},
      {"atomic", false, TVariant::Standard, false, ""},
      {"bughouse", false, TVariant::Standard, false, ""},
      {"wild/9", false, TVariant::Standard, false, ""},
  };
  for (const TCase &c : cases) {
    const std::optional<TGameRules> kind = GameRulesOf(c.Type);
    // ASSERT stops the loop at the first case whose known or unknown state is wrong.
    ASSERT_EQ(kind.has_value(), c.Known) << c.Type;
    // An unknown type has no rules to compare.
    if (!kind)
      continue;
    EXPECT_EQ(kind->Variant, c.Variant) << c.Type;
    EXPECT_EQ(kind->Chess960, c.Chess960) << c.Type;
    EXPECT_EQ(kind->PgnVariant, c.Pgn) << c.Type;
  }
  EXPECT_EQ(GameTypeOfStartLine("Creating rated wild/fr match."), "wild/fr");
  EXPECT_EQ(GameTypeOfStartLine("Continuing unrated suicide match."), "suicide");
  // A start line that names no game type yields an empty string.
  EXPECT_EQ(GameTypeOfStartLine("Creating a match."), "");
}

} // namespace
