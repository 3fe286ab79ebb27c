// The rule that picks a sound for a game update.

#include "chess/notation.h"
#include "program/gamesound.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Builds a game from a FEN and a list of moves in standard notation. A move that fails to parse is
// reported with its text, and the loop still goes on to play it.
TGame Played(const std::string &fen, const std::vector<std::string> &moves) {
  TGame game;
  NewGame(game, fen);
  for (const std::string &text : moves) {
    TMove move;
    EXPECT_TRUE(ParseMove(game.Pos, text, move)) << text;
    PlayMove(game, move);
  }
  return game;
}

// Each row replays its moves and says how many plies the game had before the update. A move sound
// comes only when exactly one ply is new; the same count, a takeback or a jump over several plies
// gives none. Check outranks capture and promotion, and promotion outranks capture. The end of the
// game sounds even when no ply is new. Castling gives the same sound for either side, while a
// plain engine move has its own sound.
TEST(GameSound, AnUpdateSoundsByWhatItsOneNewMoveDid) {
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const std::string castling = "r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R w KQkq - 0 1";
  const std::string promotion = "1n5k/P7/8/8/8/8/8/K7 w - - 0 1";
  struct TCase {
    const char *Name;
    std::string Fen;
    std::vector<std::string> Moves;
    int PliesBefore;
    bool Ended, MoverIsEngine;
    std::optional<TSound> Expected;
  };
  const TCase cases[] = {
      {"a plain move", start, {"e4"}, 0, false, false, sndMove},
      {"the engine's plain move", start, {"e4"}, 0, false, true, sndEngineMove},
      {"a capture", start, {"e4", "d5", "exd5"}, 2, false, false, sndCapture},
      {"castling", castling, {"O-O"}, 0, false, false, sndCastle},
      {"the engine castles", castling, {"O-O-O"}, 0, false, true, sndCastle},
      {"a promotion", promotion, {"a8=Q"}, 0, false, false, sndPromotion},
      {"a capture that promotes", promotion, {"axb8=N"}, 0, false, false, sndPromotion},
      {"a check", start, {"e4", "f5", "Qh5+"}, 2, false, false, sndCheck},
      {"a capture with check",
       start,
       {"e4", "d5", "Bb5+", "c6", "Bxc6+"},
       4,
       false,
       false,
       sndCheck},
      {"a promotion with check",
       "7k/P7/8/8/8/8/8/K7 w - - 0 1",
       {"a8=Q+"},
       0,
       false,
       false,
       sndCheck},
      {"the end of the game", start, {"e4"}, 1, true, false, sndGameOver},
      {"a line without a new move", start, {"e4"}, 1, false, false, std::nullopt},
      {"a takeback", start, {"e4"}, 2, false, false, std::nullopt},
      {"a jump over several moves", start, {"e4", "e5", "Nf3"}, 0, false, false, std::nullopt},
  };
  for (const TCase &c : cases) {
    const TGame game = Played(c.Fen, c.Moves);
    EXPECT_EQ(SoundForUpdate({game, c.PliesBefore, c.Ended, c.MoverIsEngine}), c.Expected)
        << c.Name;
  }
}

// With the selected-tab choice, a game is heard when it is the user's own or the selected one.
// With the own-game choice, only the user's own game is heard. Off and an out-of-range value hear
// nothing.
TEST(GameSound, WhoseGamesAreHeard) {
  const struct {
    TGameSounds Choice;
    bool Own, Selected, Heard;
  } cases[] = {
      {TGameSounds::SelectedTab, true, false, true},
      {TGameSounds::SelectedTab, false, true, true},
      {TGameSounds::SelectedTab, false, false, false},
      {TGameSounds::OwnGame, true, false, true},
      {TGameSounds::OwnGame, false, true, false},
      {TGameSounds::Off, true, true, false},
      {static_cast<TGameSounds>(7), true, true, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(GameIsHeard(c.Choice, c.Own, c.Selected), c.Heard)
        << int(c.Choice) << c.Own << c.Selected;
}

// A second is reported only below ten seconds of clock, rounded down: 9999 ms gives 9 and 999
// gives 0. 10000 ms, and a negative clock, give -1.
TEST(GameSound, LowTimeSecondsUnderTenSeconds) {
  const struct {
    int64_t ClockMs;
    int Second;
  } cases[] = {{60'000, -1}, {10'000, -1}, {9'999, 9}, {9'000, 9},
               {8'999, 8},   {999, 0},     {0, 0},     {-1, -1}};
  for (const auto &c : cases)
    EXPECT_EQ(LowTimeSecond(c.ClockMs), c.Second) << c.ClockMs;
}

} // namespace
