#pragma once
// The PGN files of server games: the one place a game's PGN text reaches a file.

#include <string>

class TIcsGame;

// The game's PGN text as the files and the game store hold it.
std::string GamePgnText(TIcsGame &game);

// What happens to a PGN file that exists already; a missing file is made either way.
enum class TSaveMode { Replace, Append };

// Writes the game's PGN text and one line break to path: Replace puts a file
// holding this game alone in its place (readers and crashes see the old or the
// new file), Append adds the game at its end. False, with the reason, when the
// file could not be opened, written or closed.
[[nodiscard]] bool SaveGamePgn(const std::string &path, TIcsGame &game, TSaveMode mode,
                               std::string *error = nullptr);

// Appends a game to the PGN file of every game. A path without a folder lies
// in the folder of programFile; an empty path means no file. False (with the
// reason) as SaveGamePgn.
[[nodiscard]] bool AppendGamePgn(const std::string &pgnPath, const std::string &programFile,
                                 TIcsGame &game, std::string *error = nullptr);
