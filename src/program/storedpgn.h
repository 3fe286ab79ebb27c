#pragma once
// The PGN of a stored game. A finished game keeps the text it was written
// with; a game the program never finished (killed mid-game) has none, so
// its text is made from its row and the moves stored before the end.

#include <string>

class TGameStore;
struct TStoredGame;

// Empty only when the store holds neither the text nor the game's row.
std::string StoredGamePgn(TGameStore &store, const TStoredGame &game);
