/*
 * Maps a game update to one of the sounds, and decides which games may be heard.
 */
#include "program/gamesound.h"

#include "chess/movegen.h"

bool GameIsHeard(TGameSounds choice, bool ownGame, bool selected) {
  switch (choice) {
  case TGameSounds::OwnGame:
    return ownGame;
  case TGameSounds::SelectedTab:
    return ownGame || selected;
  case TGameSounds::Off:
    break;
  }
  return false;
}

int LowTimeSecond(int64_t clockMs) {
  if (clockMs < 0 || clockMs >= LowTimeMs)
    return -1;
  // E.g. 9999 ms gives 9, 450 ms gives 0, 10000 ms gives -1.
  return int(clockMs / 1000);
}

std::optional<TSound> SoundForUpdate(const TGameUpdate &update) {
  if (update.Ended)
    return sndGameOver;
  const TGame &game = update.Game;
  // Only one new ply is a move: 20 to 21 sounds, 20 to 18 does not.
  if (game.PlyCount != update.PlysBefore + 1)
    return std::nullopt;
  const TMove move = game.Moves[size_t(game.PlyCount - 1)];
  if (InCheck(game.Pos))
    return sndCheck;
  if (move.Promotion != 0)
    return sndPromotion;
  if (move.Flags & mfCapture)
    return sndCapture;
  if (move.Flags & mfCastle)
    return sndCastle;
  return update.MoverIsEngine ? sndEngineMove : sndMove;
}
