/*
 * Tests FEN reading and writing: exact round trips, rejection of malformed placements and illegal
 * positions, defaults for missing or odd fields, the cleaning of castling rights and en-passant
 * squares, and square names. Most checks compare the text from PositionToFen, or single fields of
 * PositionKey picked out with NthWord, which counts words from 1.
 */
#include "base/text.h"
#include "chess_test_util.h"

namespace {

TEST(Fen, ReadAndWrittenBackUnchanged) {
  const char *const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
      "rnbqkbnr/pp1ppppp/8/2pP4/8/8/PPP1PPPP/RNBQKBNR w Kq c6 0 3",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 99 145",
      "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
      "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9",
      "b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9",
      "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1",
  };
  for (const char *fen : fens) {
    TPosition pos;
    ASSERT_TRUE(ParseFen(fen, pos)) << fen;
    EXPECT_EQ(PositionToFen(pos), fen);
    // The key is the first four FEN fields, without the move counters. For the start position it
    // is the placement followed by "w KQkq -".
    const std::string key = PositionKey(pos);
    EXPECT_EQ(key, NthWord(fen, 1) + " " + NthWord(fen, 2) + " " + NthWord(fen, 3) + " " +
                       NthWord(fen, 4));
  }
}

TEST(Fen, RejectsBrokenPlacementsAndPositions) {
  const char *const fens[] = {
      "",
      "   ",
      "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",   // no black king
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1",   // no white king
      "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",                          // Black left in check
      "rnbqkbnr/ppppXppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", // unknown letter
      "4k3/8/8/8/8/8/8/8/4K3 w - - 0 1",                          // nine ranks
      "4k3/8/8/8/8/8/8/8K4 w - - 0 1",                            // piece beyond h
      "4k3/9/8/8/8/8/8/4K3 w - - 0 1",                            // digit 9
      "4k3/08/8/8/8/8/8/4K3 w - - 0 1",                           // digit 0
  };
  for (const char *fen : fens) {
    TPosition pos;
    // Both empty and blank input fail, as do a missing king, a side not to move being in check,
    // and any placement error.
    EXPECT_FALSE(ParseFen(fen, pos)) << fen;
  }
}

TEST(Fen, MissingAndOddFieldsGetDefaults) {
  struct TCase {
    const char *Text;
    const char *Fen;
  };
  // An unknown side letter becomes w, a zero full-move number becomes 1, and unreadable, negative
  // or out-of-range counters become 0 or 1. Extra spaces are ignored. Rights without rooks at home
  // are dropped, so KQkq with no black rooks gives KQ.
  const TCase cases[] = {
      {"4k3/8/8/8/8/8/8/4K3", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 b", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 x - - 5", "4k3/8/8/8/8/8/8/4K3 w - - 5 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 3 0", "4k3/8/8/8/8/8/8/4K3 w - - 3 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - x -7", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999 12", "4k3/8/8/8/8/8/8/4K3 w - - 0 12"},
      {"  4k3/8/8/8/8/8/8/4K3   b  -  -  4  40 ", "4k3/8/8/8/8/8/8/4K3 b - - 4 40"},
      // Short ranks and missing ranks are filled with empty squares.
      {"4k/8/8/8/8/8/8/4K w", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/4K3 w", "4k3/8/4K3/8/8/8/8/8 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
  };
  for (const TCase &c : cases) {
    TPosition pos;
    ASSERT_TRUE(ParseFen(c.Text, pos)) << c.Text;
    EXPECT_EQ(PositionToFen(pos), c.Fen) << c.Text;
  }
}

TEST(Fen, CastlingRightsNeedKingAndRookAtHome) {
  struct TCase {
    const char *Fen;
    const char *Rights;
    bool Chess960;
  };
  // Shredder file letters such as HAha mark a position as Chess960. Rooks away from the corners
  // are named by their files, so b1 and g1 give GB. Repeated letters collapse (KKK gives K), a
  // leading '-' is skipped, and letters with no rook on that file are dropped, as G and E are with
  // the start position.
  const TCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", "Qkq", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", "Kkq", false},
      {"r3k2r/8/8/8/8/8/4K3/R6R w KQkq - 0 1", "kq", false},
      {"r3k2r/8/8/8/8/8/8/1R3KR1 w KQkq - 0 1", "GBha", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", "HAha", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w GAha - 0 1", "Aha", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w EAha - 0 1", "Aha", true},
      {"r3k2r/8/8/8/8/8/8/R3K2R w -KQ - 0 1", "KQ", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KKK - 0 1", "K", false},
      {"1r2k1r1/8/8/8/8/8/8/4K3 b kq - 0 1", "gb", true},
      {"4k3/8/8/8/8/8/8/RR2K3 w Q - 0 1", "Q", false},
      {"4k3/8/8/8/8/8/8/1R2K1RR w KQ - 0 1", "HB", true},
  };
  for (const TCase &c : cases) {
    const TPosition pos = PositionOf(c.Fen);
    // The third word of the key holds the castling rights as they were kept.
    EXPECT_EQ(NthWord(PositionKey(pos), 3), c.Rights) << c.Fen;
    EXPECT_EQ(pos.Chess960, c.Chess960) << c.Fen;
  }
}

TEST(Fen, EnPassantSquareKeptOnlyWhenACaptureIsPossible) {
  struct TCase {
    const char *Fen;
    const char *Ep;
  };
  // A square survives only if the side to move has a pawn beside the pawn that just made a double
  // step, the square behind that pawn is empty, and the rank matches that side. Trailing
  // characters after a valid square, as in "d6x", are ignored.
  const TCase cases[] = {
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "e3"},
      {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1", "e3"},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "-"},   // no black pawn beside
      {"4k3/8/8/8/4P1p1/8/8/4K3 b - e3 0 1", "-"}, // not beside
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", "-"}, // wrong side to move
      // Garbage squares that would make the capture remove the wrong piece.
      {"4k3/8/8/3PP3/8/8/8/4K3 w - d6 0 1", "-"},   // no pawn passed d6
      {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", "-"}, // d6 occupied
      {"4k3/8/8/8/3K4/4P3/8/8 w - d4 0 1", "-"},    // not the double-step rank
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6x 0 1", "d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - i6 0 1", "-"},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(NthWord(PositionKey(PositionOf(c.Fen)), 4), c.Ep) << c.Fen;
}

TEST(Fen, SquareNamesAndParsing) {
  // MakeSquare takes the file before the rank: file 4 and rank 3 give e4.
  EXPECT_EQ(SquareName(0), "a1");
  EXPECT_EQ(SquareName(119), "h8");
  EXPECT_EQ(SquareName(MakeSquare(4, 3)), "e4");
  // Only the first two characters are read, so "e4xyz" parses as e4. Empty or one-character text,
  // files past h, upper-case files, and ranks 0 or 9 all give NoSquare.
  EXPECT_EQ(ParseSquare("e4xyz"), MakeSquare(4, 3));
  for (const char *bad : {"", "e", "i1", "a9", "A1", "a0"})
    EXPECT_EQ(ParseSquare(bad), NoSquare) << bad;
}

} // namespace
