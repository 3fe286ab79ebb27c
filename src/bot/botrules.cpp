/*
 * Formats what the engine reports and works out what it is told, from the arguments alone, with no
 * state kept between calls. Scores go from centipawns or mate counts to signed text. Variations go
 * from UCI moves to SAN by playing them on a copy of the position, and analysis lines are built
 * from these pieces. The clock text shortens the engine's own time by the measured lag, which
 * NextLagEstimate smooths sample by sample. Earliest keeps the nearest of several deadlines, with
 * -1 meaning none.
 */
#include "bot/botrules.h"

#include "base/text.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "ics/analysis.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || c == '_' || (c >= 'a' && c <= 'z');
}

} // namespace

bool ContainsWord(std::string_view text, std::string_view word) {
  if (word.empty())
    return false;
  // Each hit is checked in turn, so "pin" in "spin pin" is found at its second place.
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    const bool freeBefore = at == 0 || !IsWordChar(text[at - 1]);
    const bool freeAfter = end >= text.size() || !IsWordChar(text[end]);
    if (freeBefore && freeAfter)
      return true;
  }
  return false;
}

std::string ShortPath(const std::string &path) {
  if (path.size() < 61)
    return path;
  return "..." + path.substr(path.size() - 57);
}

std::string MoveNumberText(const TPosition &pos) {
  return std::to_string(pos.FullmoveNumber) + (pos.SideToMove == TSide::White ? "." : "...");
}

std::string EngineScoreText(const TUciInfo &info, const TPosition &pos, bool whiteView) {
  if (!info.HasScore)
    return {};
  int64_t v = info.Score;
  if (whiteView && pos.SideToMove == TSide::Black)
    v = -v;
  const int64_t magnitude = std::llabs(v);
  if (info.ScoreIsMate)
    return (v < 1 ? "-M" : "+M") + std::to_string(magnitude);
  char text[40];
  // The cents are padded to two digits: -105 prints "-1.05" and 5 prints "+0.05".
  std::snprintf(text, sizeof text, "%s%lld.%.2lld", v < 0 ? "-" : "+",
                static_cast<long long>(magnitude / 100), static_cast<long long>(magnitude % 100));
  return text;
}

std::string EnginePvText(const TPosition &pos, std::string_view pv, size_t limit) {
  // Moves are played on a copy, so each one is parsed and named in the position it is made from.
  TPosition copy = pos;
  std::string text;
  for (const std::string &word : SplitWords(pv, WordBlankOrTab)) {
    if (text.size() >= limit)
      break;
    TMove move;
    if (!ParseMove(copy, word, move))
      break;
    if (!text.empty())
      text += ' ';
    text += MoveToSan(copy, move);
    MakeMove(copy, move);
  }
  return text;
}

std::string EngineClockText(const TBySide<int64_t> &clockMs, int64_t incrementMs, TSide engineSide,
                            int64_t lagMs) {
  const int64_t lag = std::max<int64_t>(lagMs, 0);
  TBySide<int64_t> time;
  TBySide<int64_t> increment;
  for (TSide side : {TSide::White, TSide::Black}) {
    time[side] = std::max<int64_t>(clockMs[side], 1);
    increment[side] = incrementMs;
    if (side == engineSide) {
      // Half of 1 ms is 0, and "wtime 0" reads to some engines as no clock.
      time[side] = std::max({time[side] - 40 * lag, time[side] / 2, int64_t{1}});
      increment[side] = std::max<int64_t>(increment[side] - lag, 0);
    }
  }
  char text[128];
  std::snprintf(text, sizeof text, "wtime %lld btime %lld winc %lld binc %lld",
                static_cast<long long>(time[TSide::White]),
                static_cast<long long>(time[TSide::Black]),
                static_cast<long long>(increment[TSide::White]),
                static_cast<long long>(increment[TSide::Black]));
  return text;
}

int64_t NextLagEstimate(int64_t lagMs, int64_t sampleMs) {
  const int64_t sample = std::clamp<int64_t>(sampleMs, 0, 3000);
  // The first sample is taken whole, and after that each new sample weighs a quarter: a lag of 100
  // ms and a sample of 200 ms give (200 + 300) / 4 = 125.
  return lagMs < 0 ? sample : (sample + 3 * lagMs) / 4;
}

std::string SecondsText(int64_t ms, const char *format) {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<double>(ms) / 1000.0);
  return text;
}

std::string EngineLineText(int64_t timeMs, int32_t depth, const std::string &score, int64_t nps,
                           const std::string &pvSan) {
  return FormatAnalysis(SecondsText(timeMs, "%.1fs"), std::to_string(depth), score,
                        nps < 1 ? std::string() : FormatCount(nps), pvSan);
}

void Earliest(int64_t &next, int64_t at) {
  if (at >= 0 && (next < 0 || at < next))
    next = at;
}

std::string OpponentOf(const TIcsGame &game) {
  const std::optional<TSide> mine = game.MyColor();
  if (!mine)
    return {};
  return *mine == TSide::White ? game.Black : game.White;
}
