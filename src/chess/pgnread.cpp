/*
 * Reads PGN text holding any number of games into TPgnGame records. One TPgnReader walks the text
 * with a cursor. For each game it reads the tags, sets the start position from the FEN tag, then
 * plays the main-line moves through ParseMove into the record. Brace and semicolon comments are
 * kept per ply, while variations and NAGs are skipped. The first failure stops reading with a
 * message naming the game and the move, and games finished before it stay in the output vector.
 * ClockOfComment separately reads a [%clk] time in milliseconds.
 */
#include "chess/pgnread.h"

#include "base/text.h"
#include "chess/fen.h"
#include "chess/notation.h"

#include <algorithm>

namespace {

bool IsResult(std::string_view token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

bool IsBlank(char c) {
  // Every control character counts as a blank, as does the space. Bytes above 127 do not, since
  // the test is unsigned.
  return static_cast<unsigned char>(c) <= ' ';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A symbol ends at a blank or at any character that starts something else.
bool EndsSymbol(char c) {
  return IsBlank(c) || std::string_view("{}()[];$").find(c) != std::string_view::npos;
}

// "12." or "12..." in front of a move, which may follow without a blank.
std::string_view SkipMoveNumber(std::string_view token) {
  size_t digits = 0;
  while (digits < token.size() && IsDigit(token[digits]))
    ++digits;
  // "12." gives an empty token and "12...e5" gives "e5". A token without leading digits and a dot
  // comes back whole.
  if (digits == 0 || digits == token.size() || token[digits] != '.')
    return token;
  while (digits < token.size() && token[digits] == '.')
    ++digits;
  return token.substr(digits);
}

// The reader of one text: a cursor over it and the game being built.
class TPgnReader {
public:
  TPgnReader(std::string_view text, std::vector<TPgnGame> &games) : Text(text), Games(games) {}

  bool Read(std::string &error) {
    // Each stretch of non-blank text starts a new game. Number counts games from 1 for the error
    // message.
    while (SkipBlanksAndEscapes()) {
      ++Number;
      // LastMove is reset per game, so a failing game never names a move of the game before it.
      LastMove.clear();
      TPgnGame game;
      if (!ReadTags(game) || !StartPosition(game) || !ReadMoves(game)) {
        error = "game " + std::to_string(Number) + Where + ": " + Problem;
        return false;
      }
      Games.push_back(std::move(game));
    }
    return true;
  }

private:
  bool AtEnd() const { return At >= Text.size(); }
  char Peek() const { return Text[At]; }

  // False at the end of the text. A line that starts with % is for other programs.
  bool SkipBlanksAndEscapes() {
    while (!AtEnd()) {
      if (IsBlank(Peek()))
        ++At;
      else if (Peek() == '%' && (At == 0 || Text[At - 1] == '\n'))
        SkipLine();
      else
        return true;
    }
    return false;
  }

  void SkipLine() {
    const size_t end = Text.find('\n', At);
    At = end == std::string_view::npos ? Text.size() : end + 1;
  }

  bool Fail(std::string why) {
    Problem = std::move(why);
    // When PlaySan fails, Where already names the move being read. Otherwise the last move read
    // locates the problem.
    if (Where.empty() && !LastMove.empty())
      Where = ", after move " + LastMove;
    return false;
  }

  bool ReadTags(TPgnGame &game) {
    while (SkipBlanksAndEscapes() && Peek() == '[') {
      ++At;
      SkipBlanksAndEscapes();
      const size_t nameStart = At;
      while (!AtEnd() && !EndsSymbol(Peek()) && Peek() != '"')
        ++At;
      std::string name(Text.substr(nameStart, At - nameStart));
      SkipBlanksAndEscapes();
      if (name.empty() || AtEnd() || Peek() != '"')
        return Fail("a tag is not of the form [Name \"value\"]");
      std::string value;
      if (!ReadQuoted(value))
        return Fail("the value of tag " + name + " has no closing quote");
      SkipBlanksAndEscapes();
      if (AtEnd() || Peek() != ']')
        return Fail("tag " + name + " has no closing bracket");
      ++At;
      game.Tags.emplace_back(std::move(name), std::move(value));
    }
    return true;
  }

  // At the opening quote; a backslash keeps the next character as it is.
  bool ReadQuoted(std::string &value) {
    ++At;
    // A value cannot span lines: a newline before the closing quote fails.
    while (!AtEnd() && Peek() != '"' && Peek() != '\n') {
      if (Peek() == '\\' && At + 1 < Text.size())
        ++At;
      value += Text[At++];
    }
    if (AtEnd() || Peek() != '"')
      return false;
    ++At;
    return true;
  }

  bool StartPosition(TPgnGame &game) {
    const std::string fen = game.Tag("FEN");
    TPosition start;
    // The FEN is checked here because NewGame would fall back on the standard start without saying
    // so. An empty or missing FEN gives the standard start.
    if (!fen.empty() && !ParseFen(fen, start))
      return Fail("the FEN tag is not a position: " + fen);
    NewGame(game.Game, fen);
    return true;
  }

  // The main line up to its result, or up to the next game's tags or the end
  // of the text when the result is missing.
  bool ReadMoves(TPgnGame &game) {
    // A '[' ends the move text, so a game without a result stops at the next game's tags.
    while (SkipBlanksAndEscapes() && Peek() != '[') {
      const char c = Peek();
      if (c == '{' || c == ';') {
        std::string comment;
        if (!ReadComment(comment))
          return false;
        AddComment(game, comment);
      } else if (c == '(') {
        if (!SkipVariation())
          return false;
      } else if (c == '$') {
        // NAGs such as $14 are skipped.
        ++At;
        while (!AtEnd() && IsDigit(Peek()))
          ++At;
      } else if (c == ')' || c == '}' || c == ']') {
        return Fail("an unexpected '" + std::string(1, c) + "'");
      } else {
        const std::string_view token = ReadSymbol();
        // A result token ends this game's moves. The Result tag is used only when no such token
        // came.
        if (IsResult(token)) {
          game.Result = std::string(token);
          return true;
        }
        const std::string_view san = SkipMoveNumber(token);
        // A bare move number leaves an empty token, which is ignored.
        if (!san.empty() && !PlaySan(game, san))
          return false;
      }
    }
    const std::string tagged = game.Tag("Result");
    if (IsResult(tagged))
      game.Result = tagged;
    return true;
  }

  std::string_view ReadSymbol() {
    const size_t start = At;
    while (!AtEnd() && !EndsSymbol(Peek()))
      ++At;
    return Text.substr(start, At - start);
  }

  bool ReadComment(std::string &comment) {
    if (Peek() == ';') {
      const size_t start = ++At;
      SkipLine();
      comment = std::string(Trim(Text.substr(start, At - start)));
      return true;
    }
    // A brace comment ends at the first '}' and does not nest.
    const size_t end = Text.find('}', At);
    if (end == std::string_view::npos)
      return Fail("a comment has no closing brace");
    comment = std::string(Trim(Text.substr(At + 1, end - At - 1)));
    At = end + 1;
    return true;
  }

  // At the opening parenthesis: passes the whole variation, nested ones and
  // their comments (which may hold parentheses) included.
  bool SkipVariation() {
    // depth counts open parentheses, and reaching 0 at a ')' ends the outermost variation.
    // Comments are consumed whole, so parentheses inside them are not counted.
    int depth = 0;
    while (!AtEnd()) {
      const char c = Peek();
      if (c == '{' || c == ';') {
        std::string ignored;
        if (!ReadComment(ignored))
          return false;
        continue;
      }
      ++At;
      if (c == '(')
        ++depth;
      else if (c == ')' && --depth == 0)
        return true;
    }
    return Fail("a variation has no closing parenthesis");
  }

  void AddComment(TPgnGame &game, const std::string &comment) {
    // A comment attaches to the last ply played, and one before the first move is dropped. Several
    // comments on one ply are joined with a blank.
    const int ply = game.Game.PlyCount - 1;
    if (ply < 0 || comment.empty())
      return; // a comment on the game as a whole
    std::string &kept = game.Comments[size_t(ply)];
    kept += (kept.empty() ? "" : " ") + comment;
  }

  bool PlaySan(TPgnGame &game, std::string_view san) {
    TGame &record = game.Game;
    const int ply = record.PlyCount;
    // The label, such as "14... Nf3", is built before the move is played so that an error can name
    // it.
    const std::string label = std::to_string(MoveNumberOfPly(record, ply)) +
                              (SideOfPly(record, ply) == TSide::White ? ". " : "... ") +
                              std::string(san);
    Where = ", move " + label;
    if (ply >= MaxPlies)
      return Fail("the game is longer than " + std::to_string(MaxPlies) + " plies");
    TMove move;
    if (!ParseMove(record.Pos, san, move))
      return Fail("not a legal move");
    PlayMove(record, move);
    // Comments grows with the record, so AddComment can index the last ply.
    game.Comments.resize(size_t(record.PlyCount));
    Where.clear();
    LastMove = label;
    return true;
  }

  std::string_view Text;
  std::vector<TPgnGame> &Games;
  size_t At = 0;
  int Number = 0;
  std::string Where;    // the move being read when reading failed
  std::string LastMove; // "14. Nf3": the last one read of this game
  std::string Problem;
};

} // namespace

std::string TPgnGame::Tag(std::string_view name) const {
  const auto at =
      std::find_if(Tags.begin(), Tags.end(), [name](const auto &tag) { return tag.first == name; });
  return at == Tags.end() ? std::string() : at->second;
}

bool ReadPgn(std::string_view text, std::vector<TPgnGame> &games, std::string &error) {
  error.clear();
  return TPgnReader(text, games).Read(error);
}

std::optional<int64_t> ClockOfComment(std::string_view comment) {
  // The expected form is like "[%clk 0:05:07.25]". The clock text starts five characters after the
  // match, past "[%clk".
  const size_t command = comment.find("[%clk");
  if (command == std::string_view::npos)
    return std::nullopt;
  const size_t end = comment.find(']', command);
  if (end == std::string_view::npos)
    return std::nullopt;
  const std::string_view clock = Trim(comment.substr(command + 5, end - command - 5));
  // h:mm:ss with an optional fraction of a second.
  int64_t parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  size_t part = 0, at = 0;
  // Colons separate hours, minutes and seconds. More than two colons, or more than six digits in
  // one part, is rejected.
  for (; at < clock.size() && clock[at] != '.'; ++at) {
    if (clock[at] == ':') {
      if (++part > 2)
        return std::nullopt;
    } else if (IsDigit(clock[at]) && digits[part] < 6) {
      parts[part] = parts[part] * 10 + (clock[at] - '0');
      ++digits[part];
    } else {
      return std::nullopt;
    }
  }
  // Minutes and seconds must each have at least one digit and be at most 59. Hours may be empty.
  if (part != 2 || digits[1] == 0 || digits[2] == 0 || parts[1] > 59 || parts[2] > 59)
    return std::nullopt;
  int64_t ms = ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1000;
  int64_t scale = 100;
  // Fraction digits weigh 100, 10 and 1 ms, and any further digits add nothing. "0:05:07.25" gives
  // 307000 + 200 + 50 = 307250.
  for (++at; at < clock.size(); ++at, scale /= 10) {
    if (!IsDigit(clock[at]))
      return std::nullopt;
    ms += (clock[at] - '0') * scale;
  }
  return ms;
}
