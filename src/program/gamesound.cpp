#include "program/gamesound.h"

#include "chess/movegen.h"

std::optional<TSound> SoundForUpdate(const TGameUpdate &update) {
  if (update.Ended)
    return sndGameOver;
  const TGame &game = update.Game;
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
