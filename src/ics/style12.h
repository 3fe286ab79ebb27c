#pragma once
// Style-12 board lines as plain records. Bad input gives false or a default,
// never an exception.

#include "chess/position.h"

#include <cstdint>
#include <string>
#include <string_view>

// One board line. Ranks run from rank 8 down to rank 1, files a to h, "-" for
// an empty square, upper case White. Castling bits: 1 White king side, 2 White
// queen side, 4 Black king side, 8 Black queen side. Times in milliseconds.
struct TStyle12 {
  std::string Ranks[8];
  TSide ToMove = TSide::White;
  int DoublePawn = -1;
  int Castling = 0;
  int Irreversible = 0;
  int GameNo = 0;
  std::string White;
  std::string Black;
  int Relation = 0;
  int InitialTime = 0;
  int Increment = 0;
  int64_t WhiteTime = 0;
  int64_t BlackTime = 0;
  int MoveNo = 1;
  std::string VerboseMove;
  std::string TimeTaken;
  std::string PrettyMove;
  bool Flip = false;
  bool ClockTicking = false;
  int Lag = 0;
};

[[nodiscard]] bool ParseStyle12(std::string_view line, TStyle12 &record);
std::string Style12ToFen(const TStyle12 &record);
// "1:02.5", "0:02.153", "1:00:05" → milliseconds; -1 when not a clock text.
int64_t ParseClock(std::string_view text);
