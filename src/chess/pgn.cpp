/*
 * Writes one game record as PGN: the seven standard tags, any extra tags, SetUp and FEN for a
 * nonstandard start, and then the move text wrapped at 79 columns with CR LF line ends. Move
 * numbers come from the start position's fullmove number and side to move. Each ply's SAN is read
 * from the record, followed by its comment in braces. The Site tag of the short form comes from
 * one process-wide string that SetPgnSite replaces.
 */
#include "chess/pgn.h"

#include "base/text.h"
#include "chess/fen.h"
#include "chess/game.h"
#include "chess/position.h"

#include <algorithm>

namespace {

std::string &SiteText() {
  static std::string site = "Ostrel ICS";
  return site;
}

// Tag values are escaped the PGN way and kept on one line, so that a name or
// event with a quote cannot end the tag early.
std::string TagValue(const std::string &value) {
  std::string text;
  text.reserve(value.size());
  for (char c : value) {
    if (c == '"' || c == '\\')
      text += '\\';
    text += c == '\r' || c == '\n' ? ' ' : c;
  }
  return text;
}

// A brace comment has no escape: a closing brace inside would end it early.
std::string CommentText(const std::string &comment) {
  std::string text = comment;
  for (char &c : text)
    if (c == '}')
      c = ')';
  return text;
}

class TLineFiller {
public:
  explicit TLineFiller(std::string &out) : Out(out) {}
  void Add(const std::string &token) {
    // A token that would pass column 79 starts a new line. A token longer than that still stands
    // alone on its line. Length counts only the current line.
    if (Length > 0 && Length + 1 + token.size() > 79) {
      Out += "\r\n";
      Length = 0;
    } else if (Length > 0) {
      Out += ' ';
      ++Length;
    }
    Out += token;
    Length += token.size();
  }

private:
  std::string &Out;
  size_t Length = 0;
};

} // namespace

void SetPgnSite(std::string site) {
  SiteText() = std::move(site);
}

const std::string &PgnSite() {
  return SiteText();
}

std::string WritePgn(const TGame &game, const std::string &white, const std::string &black,
                     const std::string &event, const std::string &result,
                     const std::vector<std::string> &comments) {
  return WritePgn(game, TPgnHeader{event, PgnSite(), white, black, result, {}}, comments);
}

std::string WritePgn(const TGame &game, const TPgnHeader &header,
                     const std::vector<std::string> &comments) {
  std::string pgn;
  auto tag = [&pgn](const char *name, const std::string &value) {
    pgn += '[';
    pgn += name;
    pgn += " \"" + TagValue(value) + "\"]\r\n";
  };
  tag("Event", header.Event);
  tag("Site", header.Site);
  // An empty Date takes today's local date.
  tag("Date", header.Date.empty() ? LocalTimeText("%Y.%m.%d") : header.Date);
  tag("Round", "-");
  tag("White", header.White);
  tag("Black", header.Black);
  tag("Result", header.Result);
  for (const auto &[name, value] : header.Extra)
    tag(name.c_str(), value);
  if (game.StartFen != StandardFen) {
    tag("SetUp", "1");
    tag("FEN", game.StartFen);
  }
  pgn += "\r\n";

  TLineFiller filler(pgn);
  int64_t number = game.StartPos.FullmoveNumber;
  const int blackFirst = game.StartPos.SideToMove == TSide::Black ? 1 : 0;
  const int plies = std::clamp(game.PlyCount, 0, MaxPlies);
  for (int i = 0; i < plies; ++i) {
    std::string token;
    // The number and the SAN form one token, so a line break never falls between them. A game
    // starting with Black at move 20 gives "20... e5" and then "21. Nf3".
    if (i == 0 && blackFirst)
      token = std::to_string(number) + "... ";
    else if ((i + blackFirst) % 2 == 0)
      token = std::to_string(number) + ". ";
    token += game.Sans[i];
    if (size_t(i) < comments.size() && !comments[i].empty())
      token += " {" + CommentText(comments[i]) + "}";
    filler.Add(token);
    // number rises after each Black ply.
    if ((i + blackFirst) % 2 == 1)
      ++number;
  }
  // The result is always the last token.
  filler.Add(header.Result);
  pgn += "\r\n";
  return pgn;
}
