/*
 * Runs each perft row at its deep depth and checks the node count.
 */
#include "chess_test_util.h"

TEST(PerftDeep, DeepDepthsMatchKnownCounts) {
  for (const TPerftRow &row : PerftRows())
    EXPECT_EQ(Perft(PositionOf(row.Fen), row.DeepDepth), row.DeepNodes) << row.Fen;
}
