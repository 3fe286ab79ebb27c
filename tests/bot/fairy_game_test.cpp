// Variant games against Fairy-Stockfish on the fake server: the pool's
// engine plays crazyhouse and suicide, every move legal under the variant's
// rules and sent in the server's form, drops included.

#include "bot_fixture.h"
#include "botsettings.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "partners.h"

#include <algorithm>
#include <chrono>
#include <gmock/gmock.h>

namespace bottest {
namespace {

const std::string FairyStockfish = "/usr/games/fairy-stockfish";

// Builds the letters of the pieces `side` holds in hand, queen kind first and pawn kind last, each
// letter repeated by its count. A hand of one queen and two pawns gives the queen's letter once,
// then the pawn's letter twice. The loop relies on every kind from ptPawn up to ptQueen being a
// valid index of Hand and PieceLetters.
std::string HandLetters(const TPosition &pos, TSide side) {
  std::string letters;
  for (int kind = ptQueen; kind >= ptPawn; --kind)
    letters.append(pos.Hand[side][size_t(kind)], PieceLetters[size_t(kind)]);
  return letters;
}

class BotFairy : public BotFixture {
protected:
  // Set in the constructor so the value is already in place when SetUp, and BotFixture::SetUp with
  // it, runs.
  BotFairy() { ManualTime = false; }
  void SetUp() override {
    OSTREL_REQUIRE_PROGRAM(FairyStockfish);
    BotFixture::SetUp();
    Bot.EngineHost().SetStreamFactory(nullptr);
    ChangeBotSettings(Bot, [&](TBotSettings &settings) {
      settings.EnginePath = FairyStockfish;
      settings.Hash = 16;
      settings.Kibitz = TKibitz::Nothing;
      settings.AcceptRated = true;
    });
    // One pool serves both variants with the same engine, and it replaces any pools the fixture
    // set up before.
    TPool variants;
    variants.Name = "Variants";
    variants.Variants = {"crazyhouse", "suicide"};
    variants.EnginePath = FairyStockfish;
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Pools = {variants}; });
    Served.WhiteMs = 2000; // short searches
  }

  // The move on the board, then the pieces in hand as the server tells them.
  void Played(TMove move, int64_t takenMs) {
    // The SAN argument is computed from the position before the move is played. The hand line is
    // built after Board returns, so it reports the hands that this move produced.
    Board(MoveToSan(Served.Record.Pos, move), takenMs);
    if (Served.Record.Pos.Variant == TVariant::Crazyhouse)
      ServerSays("<b1> game 7 white [" + HandLetters(Served.Record.Pos, TSide::White) +
                 "] black [" + HandLetters(Served.Record.Pos, TSide::Black) + "]");
  }

  // The opponent drops when it can, and otherwise plays its first legal move.
  TMove OpponentMove() const {
    // Drops come first so that the crazyhouse game is sure to contain some once a piece is in
    // hand. Moves[0] is read unchecked, so callers must call this only while HasLegalMoves is
    // true, as PlayGame does.
    TMoveList replies;
    GenerateMoves(Served.Record.Pos, replies);
    for (const TMove &move : replies)
      if (move.Flags & mfDrop)
        return move;
    return replies.Moves[0];
  }

  // Plays up to `moves` moves each.
  void PlayGame(const std::string &type, TVariant variant, int moves) {
    // Each game restarts the served record from the standard position under the requested variant.
    NewGame(Served.Record, StandardFen, variant);
    EXPECT_TRUE(
        Server.SendLine("Challenge: Opponent (1500) OstrelBot (1600) rated " + type + " 1 0."));
    // The bot accepts only because SetUp turned on AcceptRated.
    EXPECT_EQ(NextCommand(), "accept Opponent");
    ServerSays("Creating: OstrelBot (1600) Opponent (1500) rated " + type + " 1 0");
    ServerSays("{Game 7 (OstrelBot vs. Opponent) Creating rated " + type + " match.}");
    Board();
    for (int moveNo = 1; moveNo <= moves; ++moveNo) {
      const std::string sent = NextCommand();
      // A none move means the bot's command was not a legal move in this position, or was not
      // written in the form the server uses.
      const TMove move = ServerMove(Served.Record.Pos, sent);
      if (move.IsNone()) {
        ADD_FAILURE() << sent << " is no legal " << type << " move in the server's form";
        break;
      }
      // The bot's move is logged as taking 150 ms and the opponent's as 300 ms. Either side's move
      // can end the game, so each is followed by a check.
      Played(move, 150);
      if (!HasLegalMoves(Served.Record.Pos))
        break;
      Played(OpponentMove(), 300);
      if (!HasLegalMoves(Served.Record.Pos))
        break;
    }
    // The resignation ends the game on the server, and PumpUntil waits for the bot to mark it
    // ended.
    EXPECT_TRUE(Server.SendLine("{Game 7 (OstrelBot vs. Opponent) Opponent resigns} 1-0"));
    EXPECT_TRUE(PumpUntil([&] { return Game().Ended; }));
  }
};

TEST_F(BotFairy, PlaysCrazyhouseWithDrops) {
  ASSERT_TRUE(Activate());
  PlayGame("crazyhouse", TVariant::Crazyhouse, 12);
  const TIcsGame &game = Game();
  EXPECT_EQ(game.Rules.Variant, TVariant::Crazyhouse);
  EXPECT_GE(game.Game.PlyCount, 12);
  EXPECT_EQ(PositionKey(game.Game.Pos), PositionKey(Served.Record.Pos)) << "hands agree";
  const auto drops =
      std::count_if(game.Game.Sans.begin(), game.Game.Sans.begin() + game.Game.PlyCount,
                    [](const std::string &san) { return san.find('@') != std::string::npos; });
  EXPECT_GE(drops, 1);
  for (const auto &[text, alert] : Statuses)
    EXPECT_FALSE(alert) << text;
}

TEST_F(BotFairy, PlaysSuicideWithCompulsoryCaptures) {
  ASSERT_TRUE(Activate());
  PlayGame("suicide", TVariant::Suicide, 12);
  const TIcsGame &game = Game();
  EXPECT_EQ(game.Rules.Variant, TVariant::Suicide);
  // The bound is lower than in crazyhouse because the loop stops as soon as a side has no legal
  // move.
  EXPECT_GE(game.Game.PlyCount, 6);
  for (const auto &[text, alert] : Statuses)
    EXPECT_FALSE(alert) << text;
}

} // namespace
} // namespace bottest
