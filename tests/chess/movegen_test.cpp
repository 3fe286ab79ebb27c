/*
 * Checks move generation against perft node counts, exact move lists and their order, and what
 * MakeMove does to en passant, castling, rights and counters. Positions come from FEN through
 * PositionOf, moves are picked by their UCI text with LegalMove, and most checks compare UCI
 * strings from UciList. GenerateMoves gives only legal moves, while GeneratePseudoMoves also keeps
 * moves that leave the own king attacked. A random walk compares GenerateMoves with
 * GenerateMovesByCopy. MakeMove changes the position in place, so cases with several moves each
 * build on the last.
 */
#include "base/text.h"
#include "chess_test_util.h"

#include <algorithm>
#include <random>

namespace {

bool Contains(const std::vector<std::string> &moves, const std::string &uci) {
  return std::find(moves.begin(), moves.end(), uci) != moves.end();
}

// Returns the legal moves in generation order, so comparing the result with a vector also checks
// that order.
std::vector<std::string> LegalUci(const TPosition &pos) {
  TMoveList list;
  GenerateMoves(pos, list);
  return UciList(list);
}

TEST(Perft, ShallowDepthsMatchKnownCounts) {
  for (const TPerftRow &row : PerftRows())
    EXPECT_EQ(Perft(PositionOf(row.Fen), row.ShallowDepth), row.ShallowNodes) << row.Fen;
}

// The knights on b1 and g1 come before the pawns because the first rank is scanned before the
// second, and each pawn gives its single push before its double push. The targets of each knight
// follow the generator's offset order, not the board order.
TEST(MoveGen, StartPositionMovesComeInSquareScanOrder) {
  const std::vector<std::string> expected = {"b1c3", "b1a3", "g1h3", "g1f3", "a2a3", "a2a4", "b2b3",
                                             "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                             "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
  EXPECT_EQ(LegalUci(PositionOf(StandardFen)), expected);
}

TEST(MoveGen, PromotionsComeQueenRookBishopKnightWithCaptureFlag) {
  TMoveList list;
  GenerateMoves(PositionOf("1n5k/P7/8/8/8/8/8/K7 w - - 0 1"), list);
  std::vector<TMove> promotions;
  for (const TMove &m : list)
    if (m.Promotion != 0)
      promotions.push_back(m);
  // Each entry is from-square, to-square, promotion piece and flags. The first four are the
  // straight push to the empty square and the last four the capture of the knight, each in the
  // order queen, rook, bishop, knight.
  const std::vector<TMove> expected = {
      {96, 112, ptQueen, 0},          {96, 112, ptRook, 0},          {96, 112, ptBishop, 0},
      {96, 112, ptKnight, 0},         {96, 113, ptQueen, mfCapture}, {96, 113, ptRook, mfCapture},
      {96, 113, ptBishop, mfCapture}, {96, 113, ptKnight, mfCapture}};
  EXPECT_EQ(promotions, expected);
}

// The en passant square is set only when an enemy pawn stands beside the landing square. A black
// pawn on d4 or f4 next to e4 sets e3, and a white pawn on e5 next to d5 sets d6. The start
// position and a white pawn on e4, which is not beside d5, leave NoSquare.
TEST(MoveGen, EnPassantSquareOnlyWhenACaptureIsPossible) {
  struct TCase {
    const char *Fen;
    const char *Move;
    TSquare Ep;
  };
  // MakeSquare takes the file and then the rank, both counted from zero, so the e3 square left by
  // e2e4 is MakeSquare(4, 2).
  const TCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", NoSquare},
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", MakeSquare(4, 2)},
      {"4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1", "e2e4", MakeSquare(4, 2)},
      {"4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "d7d5", MakeSquare(3, 5)},
      {"4k3/3p4/8/8/4P3/8/8/4K3 b - - 0 1", "d7d5", NoSquare},
  };
  for (const TCase &c : cases) {
    TPosition pos = PositionOf(c.Fen);
    const TMove m = LegalMove(pos, c.Move);
    ASSERT_EQ(m.Flags, mfDoublePush) << c.Fen;
    MakeMove(pos, m);
    EXPECT_EQ(pos.EpSquare, c.Ep) << c.Fen;
  }
}

TEST(MoveGen, EnPassantCaptureRemovesThePassedPawn) {
  // The d6 field in the FEN allows the capture. After it the pawn on d5 is gone even though e5d6
  // lands on d6, and the en passant field is cleared.
  TPosition pos = PositionOf("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2");
  const TMove m = LegalMove(pos, "e5d6");
  EXPECT_EQ(m.Flags, mfCapture | mfEnPassant);
  MakeMove(pos, m);
  EXPECT_EQ(PositionToFen(pos), "4k3/8/3P4/8/8/8/8/4K3 b - - 0 2");
}

// The king-side move is checked as e1g1 or e8g8 and the queen-side move as e1c1 or e8c8. Only the
// squares the king stands on, crosses or lands on must be safe, so an attacked b1 still allows the
// long castle while an attacked d1 forbids it. In the last case the rook on f1 attacks f8, which
// removes only Black's short castle.
TEST(MoveGen, CastlingNeedsEmptyAndSafeSquares) {
  struct TCase {
    const char *Fen;
    bool KingSide;
    bool QueenSide;
  };
  const TCase cases[] = {
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
      {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", true, false},   // b1 blocks though the king
      {"4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", false, true},   // f1 occupied
      {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", false, false}, // in check
      {"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", false, true},  // f1 attacked
      {"4k3/8/8/8/8/8/6r1/R3K2R w KQ - 0 1", false, true},  // g1 attacked
      {"4k3/8/8/8/8/8/3r4/R3K2R w KQ - 0 1", true, false},  // d1 attacked
      {"4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", true, true},   // b1 attacked is fine
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", true, true},
      {"r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", false, true},
  };
  for (const TCase &c : cases) {
    const TPosition pos = PositionOf(c.Fen);
    const std::vector<std::string> moves = LegalUci(pos);
    const std::string rank = pos.SideToMove == TSide::White ? "1" : "8";
    EXPECT_EQ(Contains(moves, "e" + rank + "g" + rank), c.KingSide) << c.Fen;
    EXPECT_EQ(Contains(moves, "e" + rank + "c" + rank), c.QueenSide) << c.Fen;
  }
}

// After e1g1 the rook goes from h1 to f1, and after e8c8 it goes from a8 to d8. Both sides then
// have no rights left, and the halfmove clock reads 2 because neither move was a capture or a pawn
// move. The stored KingSquare entries must follow the kings to g1 and c8.
TEST(MoveGen, StandardCastlingMovesTheRook) {
  TPosition pos = PositionOf("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const TMove kingSide = LegalMove(pos, "e1g1");
  EXPECT_EQ(kingSide.Flags, mfCastle);
  MakeMove(pos, kingSide);
  MakeMove(pos, LegalMove(pos, "e8c8"));
  EXPECT_EQ(PositionToFen(pos), "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2");
  EXPECT_EQ(pos.KingSquare[TSide::White], MakeSquare(6, 0));
  EXPECT_EQ(pos.KingSquare[TSide::Black], MakeSquare(2, 7));
}

// Chess960 castling is written as the king taking its own rook. The king always lands on g1 or c1
// and the rook on f1 or d1, whatever squares they start from. So a king already on g1 stays put,
// and a king and rook on f1 and g1 swap places.
TEST(MoveGen, Chess960CastlingTakesTheOwnRook) {
  struct TCase {
    const char *Fen;
    const char *Castle;
    const char *After;
  };
  const TCase cases[] = {
      // King b1 with the rook on a1: the king lands on c1 and the rook on d1.
      {"1k6/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", "1k6/8/8/8/8/8/8/2KR3R b - - 1 1"},
      // King f1 with the rook on g1: both squares overlap the destinations.
      {"1k6/8/8/8/8/8/8/R4KR1 w GA - 0 1", "f1g1", "1k6/8/8/8/8/8/8/R4RK1 b - - 1 1"},
      // The king stays on g1 and only the rook moves.
      {"1k6/8/8/8/8/8/8/R5KR w HA - 0 1", "g1h1", "1k6/8/8/8/8/8/8/R4RK1 b - - 1 1"},
      {"rk5r/8/8/8/8/8/8/6K1 b ha - 3 7", "b8a8", "2kr3r/8/8/8/8/8/8/6K1 w - - 4 8"},
  };
  for (const TCase &c : cases) {
    TPosition pos = PositionOf(c.Fen);
    EXPECT_TRUE(pos.Chess960);
    const TMove m = LegalMove(pos, c.Castle);
    ASSERT_EQ(m.Flags, mfCastle) << c.Fen;
    MakeMove(pos, m);
    EXPECT_EQ(PositionToFen(pos), c.After) << c.Fen;
    // The side that just moved is the opponent of the side to move. Its KingSquare must hold its
    // king, which is positive on Board for White and negative for Black.
    EXPECT_EQ(pos.Board[pos.KingSquare[Opponent(pos.SideToMove)]],
              pos.SideToMove == TSide::Black ? ptKing : -ptKing);
  }
}

TEST(MoveGen, Chess960CastlingIsFilteredWhenTheRookShieldedTheKing) {
  // The rook on b1 hides the black rook on a1 from c1 until it castles away.
  const TPosition pos = PositionOf("4k3/8/8/8/8/8/8/rR1K4 w B - 0 1");
  // A safety check made on the board before the move finds c1 safe. After castling, though, the
  // king stands on c1 facing the a1 rook, so only the legal list may drop d1b1.
  TMoveList pseudo;
  GeneratePseudoMoves(pos, pseudo);
  EXPECT_TRUE(Contains(UciList(pseudo), "d1b1"));
  EXPECT_FALSE(Contains(LegalUci(pos), "d1b1"));
}

// The rights are read as the third word of PositionKey. When a rook leaves its corner or is taken
// there, that right is lost for good, even if the rook returns as in a1a2 and a2a1. A king move
// removes both rights of its side. The Chess960 rows name rights by rook file: g1g8 takes the g8
// rook, so G and g go and Ba remain.
TEST(MoveGen, CastlingRightsFollowKingAndRookMoves) {
  struct TCase {
    const char *Fen;
    std::vector<const char *> Moves;
    const char *Rights;
  };
  const TCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"h1h8"}, "Qq"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"a1a2", "a8a7", "a2a1"}, "Kk"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1e2", "e8d8", "e2e1"}, "-"},
      {"r1k3r1/8/8/8/8/8/8/1R2K1R1 w GBga - 0 1", {"g1g8"}, "Ba"},
      {"r1k3r1/8/8/8/8/8/8/1R2K1R1 w GBga - 0 1", {"e1f1"}, "ga"},
  };
  for (const TCase &c : cases) {
    TPosition pos = PositionOf(c.Fen);
    for (const char *uci : c.Moves) {
      const TMove m = LegalMove(pos, uci);
      ASSERT_FALSE(m.IsNone()) << c.Fen << " " << uci;
      MakeMove(pos, m);
    }
    EXPECT_EQ(NthWord(PositionKey(pos), 3), c.Rights) << c.Fen;
  }
}

// The knight on e2 is pinned by the e7 rook. Its jumps appear in the pseudo list, but the legal
// list holds only the four king moves, in generator order.
TEST(MoveGen, PinnedPieceMovesArePseudoLegalOnly) {
  const TPosition pos = PositionOf("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  TMoveList pseudo;
  GeneratePseudoMoves(pos, pseudo);
  EXPECT_TRUE(Contains(UciList(pseudo), "e2c3"));
  EXPECT_EQ(LegalUci(pos), (std::vector<std::string>{"e1f1", "e1d1", "e1d2", "e1f2"}));
  // The pinned knight still attacks its squares.
  EXPECT_TRUE(IsAttacked(pos, MakeSquare(2, 2), TSide::White));
  // MakeSquare(4, 3) is e4, a square the knight on e2 does not reach.
  EXPECT_FALSE(IsAttacked(pos, MakeSquare(4, 3), TSide::White));
}

// Attacks are checked for Black. Each square marked true is reached by one of the listed pieces.
// The squares b7 and c6 lie on the queen's long diagonal behind the bishop on f3, so they count as
// not attacked.
TEST(MoveGen, IsAttackedByEachPieceKind) {
  const TPosition pos = PositionOf("4k3/8/8/3p4/8/1n3b2/6q1/r3K3 w - - 0 1");
  struct TCase {
    const char *Square;
    bool Attacked;
  };
  // Pawn d5, knight b3, bishop f3 (shielding the queen's long diagonal),
  // queen g2, rook a1 and the king.
  const TCase cases[] = {{"e4", true},  {"c4", true},  {"d4", true},  {"d2", true}, {"c1", true},
                         {"h1", true},  {"e2", true},  {"a8", true},  {"f8", true}, {"e7", true},
                         {"h8", false}, {"b7", false}, {"e3", false}, {"c6", false}};
  for (const TCase &c : cases)
    EXPECT_EQ(IsAttacked(pos, ParseSquare(c.Square), TSide::Black), c.Attacked) << c.Square;
  // Asking about NoSquare is allowed and gives false.
  EXPECT_FALSE(IsAttacked(pos, NoSquare, TSide::Black));
}

TEST(MoveGen, FastLegalityFilterMatchesCopyMake) {
  // The fixed seed makes the random games the same on every run. Each perft row plays up to 40
  // games of at most 120 plies, and both generators are compared at every position reached. A game
  // stops early when no legal move is left.
  std::mt19937 random(12345);
  int compared = 0;
  for (const TPerftRow &row : PerftRows()) {
    for (int game = 0; game < 40; ++game) {
      TPosition pos = PositionOf(row.Fen);
      for (int ply = 0; ply < 120; ++ply) {
        TMoveList fast, plain;
        GenerateMoves(pos, fast);
        GenerateMovesByCopy(pos, plain);
        ASSERT_EQ(UciList(fast), UciList(plain)) << PositionToFen(pos);
        ++compared;
        if (fast.Count == 0)
          break;
        MakeMove(pos, fast.Moves[random() % fast.Count]);
      }
    }
  }
  // This lower bound shows that the games were not all cut short, so many positions were compared.
  EXPECT_GT(compared, 20000);
}

TEST(MoveGen, MoveListNeverGrowsPastCapacity) {
  // 259 pseudo-legal moves; the black king hides behind its pawns.
  const TPosition pos = PositionOf("kpQ1QQ2/ppQ3QQ/QQ5Q/3Q3Q/Q6Q/Q6Q/Q6Q/QQQQQQQK w - - 0 1");
  // The guard sits right after the list inside one struct, so any write past the list's end would
  // change its value.
  struct TGuarded {
    TMoveList List;
    uint32_t Guard = 0xfeedbeef;
  } guarded;
  GeneratePseudoMoves(pos, guarded.List);
  EXPECT_EQ(guarded.List.Count, 259);
  GenerateMoves(pos, guarded.List);
  EXPECT_LE(guarded.List.Count, TMoveList::Capacity);
  // No position fills the list, so it is filled by hand past its end.
  for (int i = 0; i < TMoveList::Capacity + 8; ++i)
    guarded.List.Add({1, 2, 0, 0});
  // Adds beyond Capacity are dropped: Count stops at Capacity and the guard keeps its value.
  EXPECT_EQ(guarded.List.Count, TMoveList::Capacity);
  EXPECT_EQ(guarded.Guard, 0xfeedbeef);
}

// The knight move raises the halfmove clock from 7 to 8. The fullmove number grows only after
// Black's move, from 30 to 31. The pawn move then resets the halfmove clock to 0.
TEST(MoveGen, CountersGrowAndReset) {
  TPosition pos = PositionOf("4k3/8/8/8/8/8/4P3/4K1N1 w - - 7 30");
  MakeMove(pos, LegalMove(pos, "g1f3"));
  EXPECT_EQ(pos.HalfmoveClock, 8);
  EXPECT_EQ(pos.FullmoveNumber, 30);
  MakeMove(pos, LegalMove(pos, "e8d8"));
  EXPECT_EQ(pos.FullmoveNumber, 31);
  MakeMove(pos, LegalMove(pos, "e2e3"));
  EXPECT_EQ(pos.HalfmoveClock, 0);
  // A counter at its limit stays there instead of overflowing.
  TPosition last = PositionOf("4k3/8/8/8/8/8/8/4K3 b - - 2147483647 2147483647");
  MakeMove(last, LegalMove(last, "e8d8"));
  // 2147483647 is the largest value of a 32-bit int, so a further increment would overflow.
  EXPECT_EQ(last.HalfmoveClock, 2147483647);
  EXPECT_EQ(last.FullmoveNumber, 2147483647);
}

} // namespace
