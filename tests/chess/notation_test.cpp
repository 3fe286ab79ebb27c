/*
 * Checks the text forms of moves: SAN from MoveToSan, the UCI and server forms from MoveToUci and
 * MoveToServer, the inputs ParseMove accepts and rejects, and how SanKey strips SAN decorations. A
 * final test walks three plies from every perft row and requires the SAN of each legal move to
 * parse back to the same move. A failed parse must leave its output move empty.
 */
#include "chess_test_util.h"

namespace {

TEST(Notation, SanOfMoves) {
  struct TCase {
    const char *Fen;
    const char *Uci;
    const char *San;
  };
  // When rival pieces reach the same square, the file is added if it tells them apart, else the
  // rank, else both. For e1, the queen on h4 shares its rank with e4 and its file with h1, which
  // gives Qh4e1. Check and mate add + and #, and the Chess960 castle b1a1 toward the a-side rook
  // reads O-O-O.
  const TCase cases[] = {
      {StandardFen.c_str(), "g1f3", "Nf3"},
      {StandardFen.c_str(), "e2e4", "e4"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "f3d2", "Nfd2"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5a3", "R5a3"},
      {"2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1", "h4e1", "Qh4e1"},
      {"2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1", "e4e1", "Qee1"},
      {"2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1", "h1e1", "Q1e1"},
      {"4k3/8/8/8/8/5N2/4r3/1N2K3 w - - 0 1", "e1e2", "Kxe2"},
      // A pinned knight is no rival: only legal moves disambiguate.
      {"4k3/8/8/7b/8/5N2/8/1N1K4 w - - 0 1", "b1d2", "Nd2"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8q", "exd8=Q+"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", "exd8=N"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", "O-O"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", "O-O-O"},
      {"1k6/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", "O-O-O"},
      {"1k6/8/8/8/8/8/8/RK5R w HA - 0 1", "b1h1", "O-O"},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8+"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1", "h5f7", "Qxf7#"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8#"},
  };
  for (const TCase &c : cases) {
    const TPosition pos = PositionOf(c.Fen);
    const TMove m = LegalMove(pos, c.Uci);
    ASSERT_FALSE(m.IsNone()) << c.Fen << " " << c.Uci;
    EXPECT_EQ(MoveToSan(pos, m), c.San) << c.Fen;
  }
}

// The UCI form gives back the input text, including a Chess960 castle written as the king taking
// the rook. The server form writes every castle as o-o or o-o-o and writes a promotion as '='
// followed by a lower-case piece.
TEST(Notation, CoordinateAndServerForms) {
  struct TCase {
    const char *Fen;
    const char *Uci;
    const char *Server;
  };
  const TCase cases[] = {
      {StandardFen.c_str(), "e2e4", "e2e4"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e7e8=q"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", "e7d8=n"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", "o-o"},
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", "o-o-o"},
      {"1k6/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", "o-o-o"},
      {"1k6/8/8/8/8/8/8/RK5R w HA - 0 1", "b1h1", "o-o"},
      {"1k6/8/8/8/8/8/8/R4KR1 w GA - 0 1", "f1g1", "o-o"},
  };
  for (const TCase &c : cases) {
    const TMove m = LegalMove(PositionOf(c.Fen), c.Uci);
    ASSERT_FALSE(m.IsNone()) << c.Fen << " " << c.Uci;
    EXPECT_EQ(MoveToUci(m), c.Uci);
    EXPECT_EQ(MoveToServer(m), c.Server) << c.Uci;
  }
}

// Accepted input may use upper-case coordinates and outer whitespace, and may put '-' or ':'
// between squares. It may also start with P, end with check signs, annotation marks or an e.p.
// suffix, leave out the pawn's rank or the 'x', and write castling with 0. The last three cases
// show that mixed-case B1c2 is read as a bishop from the first rank, while b1c2 and B1C2 name the
// square b1.
TEST(Notation, ParseMoveAcceptsTheUsualForms) {
  struct TCase {
    const char *Fen;
    const char *Text;
    const char *Uci;
  };
  const char *const castleFen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char *const promoteFen = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
  const char *const passantFen = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
  const TCase cases[] = {
      {StandardFen.c_str(), "e2e4", "e2e4"},
      {StandardFen.c_str(), "E2E4", "e2e4"},
      {StandardFen.c_str(), "e4", "e2e4"},
      {StandardFen.c_str(), "  e4 \r\n", "e2e4"},
      {StandardFen.c_str(), "Nf3", "g1f3"},
      {StandardFen.c_str(), "Ng1-f3", "g1f3"},
      {StandardFen.c_str(), "Ng1f3", "g1f3"},
      {StandardFen.c_str(), "Nf3!?", "g1f3"},
      {StandardFen.c_str(), "e2-e4", "e2e4"},
      {StandardFen.c_str(), "Pe4", "e2e4"},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/8/PPPPBPPP/RNBQK1NR w KQkq - 0 1", "Nf3+", "g1f3"},
      {castleFen, "O-O", "e1g1"},
      {castleFen, "0-0", "e1g1"},
      {castleFen, "O-O-O+", "e1c1"},
      {castleFen, "0-0-0", "e1c1"},
      {castleFen, "e1g1", "e1g1"},
      {promoteFen, "e8=Q", "e7e8q"},
      {promoteFen, "e8q", "e7e8q"},
      {promoteFen, "e8Q", "e7e8q"},
      {promoteFen, "e7e8q", "e7e8q"},
      {promoteFen, "e7e8n", "e7e8n"},
      {promoteFen, "exd8=R", "e7d8r"},
      {promoteFen, "exd8n", "e7d8n"},
      {promoteFen, "ed8b", "e7d8b"},
      {passantFen, "exd6", "e5d6"},
      {passantFen, "exd6 e.p.", "e5d6"},
      {passantFen, "exd6ep", "e5d6"},
      {passantFen, "ed6", "e5d6"},
      {passantFen, "e5:d6", "e5d6"},
      {"1k6/8/8/8/8/8/8/RK5R w HA - 0 1", "O-O-O", "b1a1"},
      {"1k6/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", "b1a1"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2", "b1d2"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "N1d2", "b1d2"},
      {"2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1", "Qh4e1", "h4e1"},
      {"2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1", "Qh4-e1", "h4e1"},
      // Two bishops on the d-file and a queen on b1 that can also reach c2.
      {"6k1/8/8/8/8/3B4/8/1Q1B3K w - - 0 1", "B1c2", "d1c2"},
      {"6k1/8/8/8/8/3B4/8/1Q1B3K w - - 0 1", "b1c2", "b1c2"},
      {"6k1/8/8/8/8/3B4/8/1Q1B3K w - - 0 1", "B1C2", "b1c2"},
  };
  for (const TCase &c : cases) {
    TMove m;
    ASSERT_TRUE(ParseMove(PositionOf(c.Fen), c.Text, m)) << c.Fen << " '" << c.Text << "'";
    EXPECT_EQ(MoveToUci(m), c.Uci) << c.Text;
  }
}

TEST(Notation, ParseMoveRejectsIllegalAndAmbiguousText) {
  struct TCase {
    const char *Fen;
    const char *Text;
  };
  // The rejected texts are empty or blank input, illegal moves, castling when it is not allowed, a
  // promotion with no piece or a king, and SAN that fits more than one piece, such as Qhe1 with
  // two queens on the h-file.
  const TCase cases[] = {
      {StandardFen.c_str(), ""},
      {StandardFen.c_str(), "   "},
      {StandardFen.c_str(), "e5"},
      {StandardFen.c_str(), "Nf6"},
      {StandardFen.c_str(), "e2e5"},
      {StandardFen.c_str(), "O-O"},
      {StandardFen.c_str(), "o-o"},
      {StandardFen.c_str(), "hello"},
      {StandardFen.c_str(), "Ke2"},
      {StandardFen.c_str(), "x"},
      {StandardFen.c_str(), "e.p."},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=K"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2"},
      {"2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1", "Qe1"},
      {"2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1", "Qhe1"},
  };
  for (const TCase &c : cases) {
    // The move starts with non-empty values, so the check below shows that a failed parse clears
    // it.
    TMove m{1, 2, 3, 4};
    EXPECT_FALSE(ParseMove(PositionOf(c.Fen), c.Text, m)) << c.Fen << " '" << c.Text << "'";
    EXPECT_TRUE(m.IsNone()) << c.Text;
  }
}

TEST(Notation, SanKeyReducesDecorations) {
  struct TCase {
    const char *Text;
    const char *Key;
  };
  // SanKey drops check and mate signs, annotation marks, '=' and spaces, and reads 0 as O.
  const TCase cases[] = {{"0-0+", "O-O"},   {"e8=Q+", "e8Q"}, {"Nf3!?", "Nf3"},
                         {"Qxf7#", "Qxf7"}, {" e 4 ", "e4"},  {"0-0-0", "O-O-O"}};
  for (const TCase &c : cases)
    EXPECT_EQ(SanKey(c.Text), c.Key) << c.Text;
}

// Recurses depth plies deep. Each child works on its own copy of the position, so the parent stays
// unchanged for its remaining moves. checked counts every move tested.
void CheckSanRoundTrip(const TPosition &pos, int depth, int &checked) {
  TMoveList list;
  GenerateMoves(pos, list);
  for (const TMove &m : list) {
    const std::string san = MoveToSan(pos, m);
    TMove parsed;
    ASSERT_TRUE(ParseMove(pos, san, parsed)) << PositionToFen(pos) << " " << san;
    ASSERT_EQ(parsed, m) << PositionToFen(pos) << " " << san;
    ++checked;
    if (depth > 1) {
      TPosition after = pos;
      MakeMove(after, m);
      CheckSanRoundTrip(after, depth - 1, checked);
    }
  }
}

// With depth 3, every move at plies 1 to 3 of each row's tree must round-trip, and the bound shows
// the tree was large.
TEST(Notation, SanRoundTripsForEveryMoveOfThePerftTrees) {
  int checked = 0;
  for (const TPerftRow &row : PerftRows())
    CheckSanRoundTrip(PositionOf(row.Fen), 3, checked);
  EXPECT_GT(checked, 100000);
}

} // namespace
