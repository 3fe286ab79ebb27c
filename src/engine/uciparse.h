#pragma once
// The engine's announcements as values: one "option" line, one "info" line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum TUciOptionKind : uint8_t { otCheck = 0, otSpin = 1, otCombo = 2, otButton = 3, otString = 4 };

// One option the engine announced.
struct TUciOption {
  std::string Name;
  TUciOptionKind Kind = otString;
  std::string Default; // the engine's "<empty>" is stored as ""
  std::string Value;   // Default after parsing, then what was last set
  int32_t Min = 0;
  int32_t Max = 0;
  std::vector<std::string> Vars; // combo choices in announced order
};

// One parsed "info" line; every field keeps the value shown here when the
// line does not mention it.
struct TUciInfo {
  int32_t Depth = -1;
  int32_t SelDepth = -1;
  int32_t MultiPV = 1;
  bool HasScore = false;
  bool ScoreIsMate = false;
  int32_t Score = 0; // centipawns, or moves to mate (negative: being mated)
  int32_t Bound = 0; // +1 lowerbound, -1 upperbound, 0 exact
  int64_t Nodes = -1;
  int64_t Nps = -1;
  int64_t TimeMs = -1;
  std::string PV; // the moves joined with single blanks
  std::string CurrMove;
  int32_t CurrMoveNumber = -1;
};

// "option name <name> type <kind> [default ..] [min ..] [max ..] [var ..]..."
[[nodiscard]] bool ParseOptionLine(std::string_view line, TUciOption &option);
// "info ..."; false only when the line is not an info line at all.
[[nodiscard]] bool ParseInfoLine(std::string_view line, TUciInfo &info);
