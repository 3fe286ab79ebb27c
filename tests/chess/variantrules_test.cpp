/*
 * Checks the crazyhouse, suicide and losers rules. Perft counts are compared against a fixed
 * table, which is fed to an external engine when one is installed. Other tests cover pieces in
 * hand, drop notation, game results and compulsory captures. VariantPosition parses a FEN under a
 * variant, and VariantGame replays SAN moves into a TGame through PlayMove. The engine test pairs
 * the i-th reported count with the i-th table row, so the table's order is part of what is
 * checked.
 */
#include "chess/game.h"
#include "chess/variantrules.h"
#include "chess_test_util.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

// One perft check: the leaf count Nodes expected at Depth from Fen under Variant.
struct TVariantPerftRow {
  TVariant Variant;
  const char *Fen;
  int Depth;
  uint64_t Nodes;
};

// Node counts from Fairy-Stockfish's own perft on the same positions.
const std::vector<TVariantPerftRow> &VariantPerftRows() {
  // A function-local static, so the table is built once and both perft tests see the same rows in
  // the same order.
  static const std::vector<TVariantPerftRow> rows = {
      {TVariant::Crazyhouse, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", 4,
       197281},
      {TVariant::Crazyhouse,
       "r2q1rk1/ppp2ppp/2n1pn2/3p4/1b1P4/2NBPN2/PPP2PPP/R1BQK2R[Bb] w KQ - 0 1", 3, 208131},
      // In check along the first rank: only drops on b1..d1 shield, and no pawn there.
      {TVariant::Crazyhouse, "4k3/8/8/8/8/8/8/r3K3[QRBNPp] w - - 0 1", 3, 217699},
      // The promoted queen goes back to Black's hand as a pawn.
      {TVariant::Crazyhouse, "rk6/1Q~6/8/8/8/8/8/4K3[] b - - 0 1", 4, 2158},
      {TVariant::Crazyhouse,
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R[Pn] w KQkq - 0 1", 3, 325682},
      {TVariant::Crazyhouse, "4k3/8/8/3pP3/8/8/8/4K3[Nq] w - d6 0 2", 3, 52802},
      {TVariant::Suicide, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 4, 153299},
      {TVariant::Suicide, "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w - - 0 2", 4, 93},
      {TVariant::Suicide, "8/1P6/8/8/8/8/6p1/8 w - - 0 1", 5, 25573},
      {TVariant::Suicide, "8/P1k5/8/8/8/8/8/K7 w - - 0 1", 4, 3023},
      {TVariant::Suicide, "2k5/8/8/8/8/8/4PpP1/8 b - e3 0 1", 4, 986},
      {TVariant::Losers, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 152955},
      // The only move takes the rook and leaves Black a bare king: the game ends.
      {TVariant::Losers, "4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", 4, 0},
      {TVariant::Losers, "4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 1, 0},
      {TVariant::Losers, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4,
       3498},
  };
  return rows;
}

TPosition VariantPosition(TVariant variant, const std::string &fen) {
  TPosition pos;
  // EXPECT rather than ASSERT, so a bad FEN is recorded and a default position is still returned
  // to the caller.
  EXPECT_TRUE(ParseFen(fen, pos, variant)) << fen;
  return pos;
}

TEST(VariantPerft, MatchesFairyStockfishCounts) {
  for (const TVariantPerftRow &row : VariantPerftRows())
    EXPECT_EQ(Perft(VariantPosition(row.Variant, row.Fen), row.Depth), row.Nodes) << row.Fen;
}

// Runs the same table through Fairy-Stockfish itself when it is installed,
// so that the fixed counts above can be trusted.
TEST(VariantPerft, FairyStockfishAgreesWithTheTable) {
  const char *engine = "/usr/games/fairy-stockfish";
  if (access(engine, X_OK) != 0)
    GTEST_SKIP() << "Fairy-Stockfish is not installed";
  // The process id in the name keeps simultaneous runs from writing the same script file.
  const auto script = std::filesystem::temp_directory_path() /
                      ("variant_perft_" + std::to_string(getpid()) + ".txt");
  {
    std::ofstream out(script);
    out << "uci\n";
    // Each row sets the variant, loads the position and asks for a perft. The final quit lets the
    // engine exit, so the pipe reaches end of file.
    for (const TVariantPerftRow &row : VariantPerftRows())
      out << "setoption name UCI_Variant value " << VariantName(row.Variant)
          << "\nposition fen " << row.Fen << "\ngo perft " << row.Depth << '\n';
    out << "quit\n";
  }
  const std::string command = std::string(engine) + " < " + script.string() + " 2>/dev/null";
  // The deleter pclose closes the pipe and waits for the engine on every exit path, including an
  // early ASSERT return.
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::vector<uint64_t> counts;
  char line[512];
  // Lines longer than the 512-byte buffer arrive in pieces, and only a piece starting with the
  // prefix is counted.
  while (fgets(line, sizeof line, pipe.get()) != nullptr) {
    unsigned long long nodes = 0;
    // Only the total line of each perft matches this pattern, so counts fill in table order, one
    // per row.
    if (std::sscanf(line, "Nodes searched: %llu", &nodes) == 1)
      counts.push_back(nodes);
  }
  // The script is removed before the assertions, which may return early.
  std::filesystem::remove(script);
  // A size mismatch means some row gave no total; comparing by index would then pair wrong rows.
  ASSERT_EQ(counts.size(), VariantPerftRows().size());
  for (size_t i = 0; i < counts.size(); ++i)
    EXPECT_EQ(counts[i], VariantPerftRows()[i].Nodes) << VariantPerftRows()[i].Fen;
}

TEST(Crazyhouse, CapturesGoToHandAndPromotedPiecesReturnAsPawns) {
  struct TCase {
    const char *Fen;
    std::vector<const char *> Moves;
    const char *After;
  };
  // Traced: exd5 puts N in White's hand; taking the ~-marked queen gives Black a pawn; a promoted
  // queen keeps its ~ after moving. The en passant pawn is dropped again at once. Two knight drops
  // leave the halfmove clock at 2.
  const TCase cases[] = {
      {"4k3/8/8/3n4/4P3/8/8/4K3[] w - - 0 1", {"exd5"}, "4k3/8/8/3P4/8/8/8/4K3[N] b - - 0 1"},
      {"rk6/1Q~6/8/8/8/8/8/4K3[] b - - 0 1", {"Kxb7"}, "r7/1k6/8/8/8/8/8/4K3[p] w - - 0 2"},
      {"4k3/1P6/8/8/8/8/8/4K3[] w - - 0 1",
       {"b8=Q+", "Kd7", "Qb5+"},
       "8/3k4/8/1Q~6/8/8/8/4K3[] b - - 2 2"},
      {"4k3/8/8/3pP3/8/8/8/4K3[] w - d6 0 2",
       {"exd6", "Kf7", "P@e6+"},
       "8/5k2/3PP3/8/8/8/8/4K3[] b - - 0 3"},
      {"4k3/8/8/8/8/8/8/4K3[Nn] w - - 0 1",
       {"N@f3", "n@c6"},
       "4k3/8/2n5/8/8/5N2/8/4K3[] w - - 2 2"},
  };
  for (const TCase &c : cases) {
    TPosition pos = VariantPosition(TVariant::Crazyhouse, c.Fen);
    for (const char *text : c.Moves) {
      TMove m;
      ASSERT_TRUE(ParseMove(pos, text, m)) << c.Fen << " " << text;
      MakeMove(pos, m);
    }
    EXPECT_EQ(PositionToFen(pos), c.After) << c.Fen;
  }
}

// White holds a knight and a pawn, Black holds a queen. A lowercase letter, a missing letter
// (pawn) and a trailing + are all accepted.
TEST(Crazyhouse, DropsAreWrittenWithTheAtSign) {
  const TPosition pos = VariantPosition(TVariant::Crazyhouse, "4k3/8/8/8/8/8/8/4K3[NPq] w - - 0 1");
  struct TCase {
    const char *Text;
    const char *San;
    const char *Uci;
  };
  const TCase cases[] = {
      {"N@e7", "N@e7", "N@e7"},
      {"n@f3", "N@f3", "N@f3"},
      {"@e4", "P@e4", "P@e4"},
      {"P@d7+", "P@d7+", "P@d7"},
  };
  for (const TCase &c : cases) {
    TMove m;
    ASSERT_TRUE(ParseMove(pos, c.Text, m)) << c.Text;
    EXPECT_EQ(MoveToSan(pos, m), c.San);
    EXPECT_EQ(MoveToUci(m), c.Uci);
    EXPECT_EQ(MoveToServer(m), c.Uci);
  }
  TMove m;
  // Pawns cannot go to the first or last rank, White's hand has no queen, bishop or king, and e8
  // is occupied.
  for (const char *illegal : {"P@e1", "P@a8", "Q@e4", "N@e8", "B@c3", "K@c3"})
    EXPECT_FALSE(ParseMove(pos, illegal, m)) << illegal;
}

TEST(Fen, HoldingsAreReadOnlyInCrazyhouse) {
  TPosition pos;
  // Without the crazyhouse variant, holdings make the FEN invalid. A king in hand, an unclosed
  // bracket and a ~ with no piece before it are also rejected.
  EXPECT_FALSE(ParseFen("4k3/8/8/8/8/8/8/4K3[N] w - - 0 1", pos));
  EXPECT_FALSE(ParseFen("4k3/8/8/8/8/8/8/4K3[K] w - - 0 1", pos, TVariant::Crazyhouse));
  EXPECT_FALSE(ParseFen("4k3/8/8/8/8/8/8/4K3[N w - - 0 1", pos, TVariant::Crazyhouse));
  EXPECT_FALSE(ParseFen("~4k3/8/8/8/8/8/8/4K3 w - - 0 1", pos, TVariant::Crazyhouse));
  ASSERT_TRUE(ParseFen("4k3/8/8/8/8/8/8/4K3[-] w - - 0 1", pos, TVariant::Crazyhouse));
  // "[-]" reads as an empty hand, and the key drops the move counters.
  EXPECT_EQ(PositionKey(pos), "4k3/8/8/8/8/8/8/4K3[] w - -");
  ASSERT_TRUE(ParseFen("4k3/8/8/8/8/8/8/R~3K3[pQnNb] w - - 0 1", pos, TVariant::Crazyhouse));
  // The hand is written White's pieces first, in a fixed order whatever the FEN's order was; the ~
  // on the rook is kept.
  EXPECT_EQ(PositionKey(pos), "4k3/8/8/8/8/8/8/R~3K3[QNbnp] w - -");
}

std::unique_ptr<TGame> VariantGame(TVariant variant, const std::string &fen,
                                   const std::vector<const char *> &moves) {
  auto game = std::make_unique<TGame>();
  NewGame(*game, fen, variant);
  EXPECT_EQ(game->Pos.Variant, variant);
  for (const char *text : moves) {
    TMove m;
    EXPECT_TRUE(ParseMove(game->Pos, text, m)) << fen << " " << text;
    // A move that fails to parse stops the replay; the EXPECT above has already recorded the
    // failure.
    if (m.IsNone())
      break;
    PlayMove(*game, m);
  }
  return game;
}

TEST(VariantGame, GoalsDecideTheResult) {
  struct TCase {
    TVariant Variant;
    const char *Fen;
    std::vector<const char *> Moves;
    TGameResult Result;
  };
  // Suicide traced: after bxa2 White has no pieces and wins. With both sides blocked, one pawn
  // each is a stalemate, while 1 against 2 wins for the side with one.
  const TCase cases[] = {
      // Suicide: losing every piece wins.
      {TVariant::Suicide, "8/8/8/8/8/1p6/8/R7 w - - 0 1", {"Ra2", "bxa2"}, grWhiteWins},
      // Suicide, no move left: fewer pieces win, equal counts draw.
      {TVariant::Suicide, "8/8/8/8/p7/P7/8/8 w - - 0 1", {}, grStalemate},
      {TVariant::Suicide, "8/8/8/8/p7/P7/8/7p w - - 0 1", {}, grWhiteWins},
      {TVariant::Suicide, "8/8/8/p7/P7/8/8/7P b - - 0 1", {}, grBlackWins},
      // Suicide: the king is taken like any piece.
      {TVariant::Suicide, "8/8/8/8/8/8/1k6/R1K5 w - - 0 1", {"Kxb2"}, grBlackWins},
      {TVariant::Suicide, StandardFen.c_str(), {"e4"}, grNone},
      // Losers: a bare king wins, and so does being mated or stalemated.
      {TVariant::Losers, "4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", {"Kxe2"}, grBlackWins},
      {TVariant::Losers, "7k/5Q2/6K1/p7/P7/8/8/8 w - - 0 1", {"Qg7#"}, grBlackWins},
      {TVariant::Losers, "k7/p7/P7/8/8/8/8/K1Q5 w - - 0 1", {"Qc7"}, grBlackWins},
      // Crazyhouse never draws for lack of material.
      {TVariant::Crazyhouse, "4k3/8/8/8/8/8/8/4K3[] w - - 0 1", {}, grNone},
      {TVariant::Standard, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", {}, grInsufficient},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(GameResultOf(*VariantGame(c.Variant, c.Fen, c.Moves)), c.Result) << c.Fen;
}

TEST(VariantGame, CapturesAreCompulsory) {
  struct TCase {
    TVariant Variant;
    const char *Fen;
    std::vector<std::string> Legal;
  };
  const TCase cases[] = {
      {TVariant::Suicide, "8/8/8/3p4/4P3/8/8/K7 w - - 0 1", {"e4d5"}},
      // The king in suicide may walk into attack and be taken.
      {TVariant::Suicide, "8/8/8/8/8/8/1r6/K7 w - - 0 1", {"a1b2"}},
      // Losers keeps the king royal: the capture that would expose it is out.
      {TVariant::Losers, "4k3/8/8/8/4q3/8/4B3/4Kn2 w - - 0 1", {"e1f1"}},
      {TVariant::Losers, "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", {"e4d5"}},
  };
  for (const TCase &c : cases) {
    TMoveList list;
    GenerateMoves(VariantPosition(c.Variant, c.Fen), list);
    // The whole legal list is compared, so any extra non-capture fails. In the losers case the e2
    // bishop is pinned by the e4 queen, leaving only Kxf1.
    EXPECT_EQ(UciList(list), c.Legal) << c.Fen;
  }
}

TEST(VariantGame, SuicidePawnsMayBecomeKingsAndNothingChecks) {
  // A suicide pawn promotes to a king, written "=K" in SAN and "k" in UCI.
  auto game = VariantGame(TVariant::Suicide, "8/P7/8/8/8/8/8/k6q w - - 0 1", {"a8=K"});
  EXPECT_EQ(game->Sans[0], "a8=K");
  EXPECT_EQ(UciMoves(*game), "a7a8k");
  auto check = VariantGame(TVariant::Suicide, "4k3/8/8/8/8/8/8/R7 w - - 0 1", {"Ra8"});
  // Ra8 would check in standard chess; here the SAN carries no "+".
  EXPECT_EQ(check->Sans[0], "Ra8");
}

} // namespace
