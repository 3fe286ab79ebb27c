#pragma once
// What the game store keeps of a game and its moves: plain values that the
// program fills in and the store writes whole.

#include <cstdint>
#include <string>

// A game of the account as it starts.
struct TGameFacts {
  std::string Server; // the server's name
  std::string White;
  std::string Black;
  int32_t WhiteElo = 0; // 0: not known
  int32_t BlackElo = 0;
  bool Rated = false;
  std::string Type;        // "blitz", "lightning", "crazyhouse", ...
  std::string TimeControl; // "300+0"
  std::string Variant;     // "chess" or the server's name of the variant
  bool UserIsWhite = true;
  bool EnginePlays = false;
  std::string EngineName;
  std::string EngineSettings;
  std::string StartFen;
  int64_t StartTime = 0; // Unix seconds
};

// One ply. Times are milliseconds; -1 where nothing was measured.
struct TMoveFacts {
  int32_t Ply = 0; // 0 is the first move from the start position
  std::string San;
  int64_t ClockMs = -1; // the mover's clock after the move
  int64_t SpentMs = -1; // as the server counted it
  bool Mine = false;    // the account's move
  bool ByEngine = false;
  bool Book = false;
  int32_t Depth = 0;
  std::string Score;
  int64_t Nodes = -1;
  int64_t ThinkMs = -1;    // the engine's search
  int64_t HandlingMs = -1; // board line received to move sent, less the search
  int64_t LagMs = -1;      // the server's count less ours
};

struct TGameEnd {
  std::string Result; // "1-0", "0-1", "1/2-1/2", "*"
  std::string Reason;
  int64_t EndTime = 0; // Unix seconds
  std::string Pgn;
};

// Where the account's time went in one game.
struct TTimeUse {
  int64_t SpentMs = 0;
  int64_t EngineMs = 0;
  int64_t HandlingMs = 0;
  int64_t LagMs = 0;
};
