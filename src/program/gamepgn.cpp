/*
 * Turns a server game into PGN text and writes it: GamePgnText maps the game's PGN fields into a
 * header for WritePgn, SaveGamePgn either replaces the file through WriteFileAtomic or appends,
 * and AppendGamePgn places the configured path first.
 */
#include "program/gamepgn.h"

#include "chess/pgn.h"
#include "ics/icsgame.h"
#include "services/atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

std::string GamePgnText(TIcsGame &game) {
  TPgnFields fields = game.PgnFields();
  const TPgnHeader header{fields.Event, fields.Site,   fields.White,
                          fields.Black, fields.Result, std::move(fields.Tags),
                          fields.Date};
  return WritePgn(game.Game, header, fields.Notes) + "\r\n";
}

namespace {

bool AppendText(const std::string &path, const std::string &text, std::string *error) {
  std::FILE *file = std::fopen(path.c_str(), "ab");
  bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Buffered data may meet a full disk only here, so closing counts as writing.
  int code = errno;
  if (file && std::fclose(file) != 0 && written) {
    written = false;
    code = errno;
  }
  if (!written && error)
    *error = "Cannot write " + path + ": " + std::strerror(code);
  return written;
}

} // namespace

bool SaveGamePgn(const std::string &path, TIcsGame &game, TSaveMode mode, std::string *error) {
  const std::string text = GamePgnText(game);
  if (mode == TSaveMode::Replace)
    return WriteFileAtomic(path, text, error);
  return AppendText(path, text, error);
}

bool AppendGamePgn(const std::string &pgnPath, const std::string &programFile, TIcsGame &game,
                   std::string *error) {
  if (pgnPath.empty())
    return true;
  fs::path path(pgnPath);
  // A bare name such as "games.pgn" goes to the program's folder; a relative path with a folder
  // stays relative to the working folder.
  if (!path.has_parent_path())
    path = fs::path(programFile).parent_path() / path;
  return SaveGamePgn(path.string(), game, TSaveMode::Append, error);
}
