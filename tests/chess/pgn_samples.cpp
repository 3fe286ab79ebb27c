// Writes PGN texts of a few games, each with a JSON file of what a reader must
// find in it (moves, tags, comments, final placement), for the check in
// pgncheck/ that reads them back with an independent PGN reader.
#include "base/text.h"
#include "chess/fen.h"
#include "chess/game.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "chess/pgn.h"
#include "chess/position.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace {

// Describes one sample game: a start FEN, SAN moves to play, a number of random plies to add after
// them, and one comment per ply, where an empty string means none.
struct TSample {
  std::string Name;
  std::string Fen = StandardFen;
  std::string Moves{};
  int RandomPlies = 0;
  std::vector<std::string> Comments{};
  std::string White = "White Player", Black = "Black Player", Event = "Sample game";
};

// Quotes text as a JSON string, adding a backslash before each quote and each backslash, and
// before nothing else.
std::string Json(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

// Starts the game from the sample's FEN and plays its listed moves. It then adds random legal
// moves until RandomPlies are played or the game has a result. It returns false, with a message,
// when a listed move does not parse.
bool Build(const TSample &sample, TGame &game) {
  NewGame(game, sample.Fen);
  std::istringstream words(sample.Moves);
  std::string text;
  while (words >> text) {
    TMove m;
    if (!ParseMove(game.Pos, text, m)) {
      std::fprintf(stderr, "%s: cannot play %s\n", sample.Name.c_str(), text.c_str());
      return false;
    }
    PlayMove(game, m);
  }
  // The fixed seed makes every run write the same random games.
  std::mt19937 random(2024);
  for (int ply = 0; ply < sample.RandomPlies && GameResultOf(game) == grNone; ++ply) {
    TMoveList list;
    GenerateMoves(game.Pos, list);
    // Moves that would end the game at once are avoided while others exist,
    // so that the game grows long enough to wrap many lines.
    TMove chosen = list.Moves[random() % list.Count];
    // Up to eight draws are tried. If each one leaves the opponent without legal moves, the last
    // draw is played anyway.
    for (int attempt = 0; attempt < 8; ++attempt) {
      TPosition after = game.Pos;
      MakeMove(after, chosen);
      if (HasLegalMoves(after))
        break;
      chosen = list.Moves[random() % list.Count];
    }
    PlayMove(game, chosen);
  }
  return true;
}

bool Write(const std::string &dir, const TSample &sample) {
  auto game = std::make_unique<TGame>();
  if (!Build(sample, *game))
    return false;
  const std::string result = ResultCodeOf(GameResultOf(*game));
  const std::string pgn =
      WritePgn(*game, sample.White, sample.Black, sample.Event, result, sample.Comments);
  std::ofstream(dir + "/" + sample.Name + ".pgn", std::ios::binary) << pgn;

  std::ostringstream json;
  json << "{\"sans\":[";
  for (int i = 0; i < game->PlyCount; ++i)
    json << (i ? "," : "") << Json(game->Sans[i]);
  json << "],\"comments\":[";
  bool first = true;
  // Comments are listed only for plies that were actually played, skipping empty ones and keeping
  // ply order.
  for (size_t i = 0; i < sample.Comments.size() && int(i) < game->PlyCount; ++i) {
    if (sample.Comments[i].empty())
      continue;
    json << (first ? "" : ",") << Json(sample.Comments[i]);
    first = false;
  }
  // std::map keeps the tags sorted by name, so the JSON lists them alphabetically. SetUp and FEN
  // are added only when the game did not start from the standard position.
  std::map<std::string, std::string> tags = {{"Event", sample.Event}, {"Site", PgnSite()},
                                             {"Round", "-"},          {"White", sample.White},
                                             {"Black", sample.Black}, {"Result", result}};
  if (game->StartFen != StandardFen) {
    tags["SetUp"] = "1";
    tags["FEN"] = game->StartFen;
  }
  json << "],\"tags\":{";
  first = true;
  for (const auto &[name, value] : tags) {
    json << (first ? "" : ",") << Json(name) << ":" << Json(value);
    first = false;
  }
  // The placement is the first field of the FEN of the final position.
  json << "},\"placement\":" << Json(NthWord(PositionToFen(game->Pos), 1))
       << ",\"plies\":" << game->PlyCount << "}\n";
  std::ofstream(dir + "/" + sample.Name + ".json", std::ios::binary) << json.str();
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output-dir>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  // The result of mkdir is not checked, so a directory that already exists is simply reused.
  mkdir(dir.c_str(), 0755);

  std::vector<TSample> samples;
  samples.push_back({.Name = "miniature",
                     .Moves = "e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7#",
                     .Comments = {"", "book", "", "", "threat", "", "mate"}});
  samples.push_back({.Name = "black_to_move",
                     .Fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 12",
                     .Moves = "Nf6 Nc3 Bb4 Bd3 O-O O-O d6"});
  samples.push_back({.Name = "passant_promotion",
                     .Fen = "4k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 30",
                     .Moves = "exd6 Kd7 b8=Q Ke6 Qe8+ Kxd6 Qd8+",
                     .Comments = {"en passant", "", "+9.00/12 0.5s"}});
  std::vector<std::string> many;
  // Every third ply gets an engine-style note, and the others get an empty string. For i = 3 the
  // note is "+0.3/3 3.1s".
  for (int i = 0; i < 300; ++i)
    many.push_back(i % 3 == 0 ? "+0." + std::to_string(i % 100) + "/" + std::to_string(i % 20) +
                                    " " + std::to_string(i % 7) + ".1s"
                              : "");
  // long_random lists no moves, so all of its plies come from the random walk.
  samples.push_back({.Name = "long_random", .RandomPlies = 300, .Comments = many});
  samples.push_back({.Name = "long_castles",
                     .Moves = "e4 e5 Nf3 Nc6 Bc4 Bc5 O-O Nf6 d3 O-O",
                     .RandomPlies = 160,
                     .White = "A very long handle (GM)",
                     .Black = "Someone else"});

  // Writing stops at the first sample that cannot be built, and the program returns 1.
  for (const TSample &sample : samples)
    if (!Write(dir, sample))
      return 1;
  std::printf("wrote %zu samples to %s\n", samples.size(), dir.c_str());
  return 0;
}
