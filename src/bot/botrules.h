#pragma once
// The engine player's rules that need no session or engine: text forms of the
// engine's analysis, the clocks handed to the engine, the lag estimate and
// the answer to a challenge. Pure functions, so they are tested on their own.

#include "chess/position.h"
#include "engine/uciengine.h"

#include <cstdint>
#include <string>
#include <string_view>

// The word occurs in the text with neither neighbour a digit, "_" or a
// lower-case letter. An empty word never occurs.
bool ContainsWord(std::string_view text, std::string_view word);

// The path itself below 61 characters, else "..." and its last 57.
std::string ShortPath(const std::string &path);

// "12." with White to move, "12..." with Black.
std::string MoveNumberText(const TPosition &pos);

// "+0.31", "-1.05", "+M3", "-M2"; empty without a score. The score is the
// engine's (side to move in pos); whiteView turns it to White's side.
std::string EngineScoreText(const TUciInfo &info, const TPosition &pos, bool whiteView);

// The variation in SAN from pos, cut at the first move that is not legal, and
// ending with the move that made the text reach limit characters.
std::string EnginePvText(const TPosition &pos, std::string_view pv, size_t limit);

// "wtime .. btime .. winc .. binc ..": the engine's own side (engineSide)
// loses 40 lags of its clock (at most half of it) and one lag of its
// increment; lagMs < 0 is not measured yet and changes nothing.
std::string EngineClockText(const TBySide<int64_t> &clockMs, int64_t incrementMs, TSide engineSide,
                            int64_t lagMs);

// The new lag estimate after one sample (the server's time for the bot's move
// less the engine's own thinking); the sample counts as 0..3000 ms.
int64_t NextLagEstimate(int64_t lagMs, int64_t sampleMs);

// "lightning", "blitz", "standard", "untimed", "bullet".
bool IsStandardGameType(std::string_view gameType);

struct TChallengeAnswer {
  bool Accept = false;
  bool Tournament = false;
};

// Plain chess only; tournament and adjourned games always, others by the
// rated and unrated settings. tourneyOpponent: a remembered pairing names the
// challenger and the user.
TChallengeAnswer AnswerChallenge(std::string_view gameType, std::string_view text, bool rated,
                                 bool acceptRated, bool acceptUnrated, bool tourneyOpponent);
