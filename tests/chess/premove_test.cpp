/*
 * Exercises the premove decision and the premove reach. DecidePremove takes the position after the
 * opponent's move, the stored premove, the user's side and whether an engine plays the account. It
 * returns a verdict, and on pvPlay the move to send. PremoveReach lists the targets of a piece as
 * if nothing stood in its way. Chosen builds the stored premove without flags, so the tests also
 * check that the sent move gets its flags from the move generator.
 */
#include "chess/premove.h"
#include "chess_test_util.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// The premove as the board sets it: squares and promotion kind, no flags.
std::optional<TMove> Chosen(const std::string &uci) {
  // An empty string stands for a cancelled premove; the "cancelled" case expects pvNone from it.
  if (uci.empty())
    return std::nullopt;
  // ParseSquare is given the whole text and then the text from its third character, so "e7e5"
  // yields from e7 and to e5, with both flag fields zero.
  TMove move{uint8_t(ParseSquare(uci)), uint8_t(ParseSquare(uci.substr(2))), 0, 0};
  // A fifth character is the promotion letter; its upper-case index in PieceLetters becomes
  // Promotion. "b2b1" leaves it 0, and the decision is expected to turn it into a queen, "b2b1q".
  if (uci.size() > 4)
    move.Promotion = uint8_t(PieceLetters.find(char(std::toupper(uci[4]))));
  return move;
}

TEST(Premove, DecisionOnceTheOpponentsMoveHasArrived) {
  struct TCase {
    const char *Name;
    const char *Fen; // the position after the opponent's move
    const char *Premove;
    TSide User;
    // When true, even a legal premove is dropped, as the "engine plays the account" case shows.
    bool EnginePlays;
    TPremoveVerdict Verdict;
    const char *Sent;
  };
  const char *afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
  // Black's pawn on b2 with b1 empty, so "b2b1" is a legal promotion for the side to move.
  const char *promoting = "4k3/8/8/8/8/8/1p6/3K4 b - - 1 1";
  const TCase cases[] = {
      {"legal", afterE4, "e7e5", TSide::Black, false, pvPlay, "e7e5"},
      {"blocked path", afterE4, "c8g4", TSide::Black, false, pvDrop, ""},
      {"target now holds an own piece", afterE4, "g8e7", TSide::Black, false, pvDrop, ""},
      {"cancelled", afterE4, "", TSide::Black, false, pvNone, ""},
      {"engine plays the account", afterE4, "e7e5", TSide::Black, true, pvDrop, ""},
      {"opponent still to move", afterE4, "e2e4", TSide::White, false, pvNone, ""},
      {"promotion without a kind is a queen", promoting, "b2b1", TSide::Black, false, pvPlay,
       "b2b1q"},
      {"promotion to a knight", promoting, "b2b1n", TSide::Black, false, pvPlay, "b2b1n"},
      {"castling through an attacked square", "r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", "e8g8",
       TSide::Black, false, pvDrop, ""},
      {"castling", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", TSide::Black, false, pvPlay, "e8c8"},
  };
  for (const TCase &c : cases) {
    const TPremoveDecision decision =
        DecidePremove(PositionOf(c.Fen), Chosen(c.Premove), c.User, c.EnginePlays);
    EXPECT_EQ(decision.Verdict, c.Verdict) << c.Name;
    // Sent is compared only for pvPlay; dropped and absent premoves carry no move.
    if (decision.Verdict == pvPlay) {
      EXPECT_EQ(MoveToUci(decision.Move), c.Sent) << c.Name;
    }
  }
}

TEST(Premove, PlayedMoveCarriesTheGeneratorsFlags) {
  const TPosition pos = PositionOf("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1");
  const TPremoveDecision decision = DecidePremove(pos, Chosen("e8g8"), TSide::Black, false);
  ASSERT_EQ(decision.Verdict, pvPlay);
  // A plain equality with the generator's move fails if only squares are copied, since castling
  // needs its flag.
  EXPECT_EQ(decision.Move, LegalMove(pos, "e8g8")) << "the castling flag is what the server needs";
}

TEST(Premove, ReachIgnoresWhatStandsInTheWay) {
  struct TCase {
    std::string Fen;
    const char *From;
    size_t Count;
    std::vector<std::string> Includes;
  };
  const TCase cases[] = {
      // The bishop behind its own pawns still reaches the whole diagonal.
      {StandardFen, "c8", 7, {"c8h3", "c8a6"}},
      {StandardFen, "g8", 3, {"g8f6", "g8h6", "g8e7"}},
      // Forward one, two from the start rank, and both captures.
      {StandardFen, "e7", 4, {"e7e5", "e7d6", "e7f6"}},
      {"4k3/8/8/8/8/8/1p6/4K3 w - - 0 1", "b2", 12, {"b2b1q", "b2a1n", "b2c1r", "b2b1b"}},
      {"r3k2r/8/8/8/8/8/8/4K3 w kq - 0 1", "e8", 7, {"e8g8", "e8c8", "e8d7"}},
      {"r3k2r/8/8/8/8/8/8/4K3 w - - 0 1", "e8", 5, {"e8d8"}},
      {"4k3/8/8/8/3Q4/8/8/4K3 b - - 0 1", "d4", 27, {"d4a1", "d4h8", "d4d8"}},
      {StandardFen, "e4", 0, {}},
  };
  for (const TCase &c : cases) {
    TMoveList list;
    PremoveReach(PositionOf(c.Fen), ParseSquare(c.From), list);
    const std::vector<std::string> moves = UciList(list);
    EXPECT_EQ(moves.size(), c.Count) << c.Fen << " " << c.From;
    for (const std::string &move : c.Includes)
      EXPECT_NE(std::find(moves.begin(), moves.end(), move), moves.end()) << c.Fen << " " << move;
  }
}

} // namespace
