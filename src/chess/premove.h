#pragma once
// A move chosen while the opponent is to move, and what becomes of it when
// the opponent's move arrives.

#include "chess/position.h"

#include <optional>

// The moves a piece might make once its side is to move: its reach on the
// board whatever stands in the way, as the opponent's reply may clear a path
// or bring a piece to capture. A pawn reaching the last rank gives one move
// per promotion kind. Empty when no piece stands on from.
void PremoveReach(const TPosition &pos, TSquare from, TMoveList &list);

enum TPremoveVerdict {
  pvNone, // nothing is waiting, or it waits on: the user is not to move yet
  pvPlay, // send Move now
  pvDrop, // forget it: not legal in this position, or the engine plays
};

struct TPremoveDecision {
  TPremoveVerdict Verdict = pvNone;
  TMove Move; // the legal move to send, with its flags, when pvPlay
};

// What to do with a waiting premove once pos is the game's position. The
// premove is matched by its squares and promotion (none: a queen); userSide
// is the side the user plays; while the engine plays the account nothing
// the user chose is ever sent.
TPremoveDecision DecidePremove(const TPosition &pos, const std::optional<TMove> &premove,
                               TSide userSide, bool enginePlays);
