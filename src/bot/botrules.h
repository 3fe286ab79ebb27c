#pragma once
// The engine player's rules that need no session or engine: text forms of the
// engine's analysis, the clocks handed to the engine and the lag estimate.
// Pure functions, so they are tested on their own.

#include "chess/position.h"
#include "engine/uciengine.h"
#include "ics/icsgame.h"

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

// 1234 ms in the format's form: "%.1fs" → "1.2s".
std::string SecondsText(int64_t ms, const char *format);

// One line of an engine's analysis as the engine pane shows it: time, depth,
// score, speed (nps < 1: unknown) and the variation in SAN.
std::string EngineLineText(int64_t timeMs, int32_t depth, const std::string &score, int64_t nps,
                           const std::string &pvSan);

// "wtime .. btime .. winc .. binc ..": the engine's own side (engineSide)
// loses 40 lags of its clock (at most half of it) and one lag of its
// increment; lagMs < 0 is not measured yet and changes nothing.
std::string EngineClockText(const TBySide<int64_t> &clockMs, int64_t incrementMs, TSide engineSide,
                            int64_t lagMs);

// The new lag estimate after one sample (the server's time for the bot's move
// less the engine's own thinking); the sample counts as 0..3000 ms.
int64_t NextLagEstimate(int64_t lagMs, int64_t sampleMs);

// next becomes at when at is set (not negative) and earlier; -1 is "none".
void Earliest(int64_t &next, int64_t at);

// The other player of a game the account plays; empty in any other game.
std::string OpponentOf(const TIcsGame &game);
