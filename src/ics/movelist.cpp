/*
 * Reads the server's answer to "moves N". ParseMoveList takes the trimmed, non-blank lines through
 * four stages: an optional "Movelist for game N:" line and the players' line, head lines up to the
 * "Move" column heading, a rule line, then numbered rows up to a "{...}" line. The answer is
 * written only when all of it reads. OpensMoveList and ClosesMoveList let a caller find where such
 * an answer starts and ends among other server lines.
 */
#include "ics/movelist.h"

#include "ics/protoparse.h"

using namespace ficsproto;

namespace {

constexpr std::string_view ListHead = "Movelist for game ";

// "White (1500) vs. Black (UNR) --- Thu Dec 17, 07:58 UTC 2026"
bool ReadPlayers(std::string_view line, std::string &white, std::string &black) {
  std::vector<std::string_view> words;
  SplitViews(line, words);
  // Names are the 1st and 4th words and ratings the parenthesised 2nd and 5th: "White (1500) vs.
  // Black (UNR) --- ..." gives "White" and "Black".
  if (words.size() < 6 || words[2] != "vs." || words[5] != "---" || words[1].front() != '(' ||
      words[4].front() != '(')
    return false;
  white = words[0];
  black = words[3];
  return true;
}

bool ReadGameNo(std::string_view line, int &gameNo) {
  if (!StartsWith(line, ListHead) || line.back() != ':')
    return false;
  int32_t number = 0;
  // The number lies between the head and the trailing colon: "Movelist for game 42:" reads 42.
  if (!ParseInteger(line.substr(ListHead.size(), line.size() - ListHead.size() - 1), number))
    return false;
  gameNo = number;
  return true;
}

std::string_view Unparenthesised(std::string_view word) {
  // "()" gives empty too, so a caller's emptiness test means "not a time".
  if (word.size() > 2 && word.front() == '(' && word.back() == ')')
    return word.substr(1, word.size() - 2);
  return {};
}

// "  1.  e4      (0:00)     e5      (0:00)"; "  1.  ...       e5 (0:00)" when
// Black moved first.
bool ReadRow(std::string_view line, std::vector<TListedMove> &moves) {
  std::vector<std::string_view> words;
  SplitViews(line, words);
  int32_t number = 0;
  if (words.size() < 2 || words[0].back() != '.' ||
      !ParseInteger(words[0].substr(0, words[0].size() - 1), number) || number < 1)
    return false;
  size_t read = 0;
  for (size_t at = 1; at < words.size(); ++at) {
    if (!Unparenthesised(words[at]).empty())
      return false; // a time without its move
    // "..." is skipped only as the first word of the list's first row, where Black made the first
    // move.
    if (words[at] == "..." && at == 1 && moves.empty())
      continue;
    TListedMove move{std::string(words[at]), {}};
    // A time is optional for each move: "e4 (0:00) e5" gives e4 with a time and e5 without.
    if (at + 1 < words.size() && !Unparenthesised(words[at + 1]).empty())
      move.Time = Unparenthesised(words[++at]);
    moves.push_back(std::move(move));
    ++read;
  }
  // A row must yield one or two moves: "1. ..." alone, or three moves, fails.
  return read > 0 && read <= 2;
}

} // namespace

bool OpensMoveList(std::string_view line, int gameNo, std::string_view white,
                   std::string_view black) {
  line = Trim(line);
  int listed = -1;
  // A numbered head is decided by the number alone; otherwise both names must match exactly.
  if (ReadGameNo(line, listed))
    return listed == gameNo;
  std::string listedWhite, listedBlack;
  return ReadPlayers(line, listedWhite, listedBlack) && listedWhite == white &&
         listedBlack == black;
}

bool ClosesMoveList(std::string_view line) {
  line = Trim(line);
  return !line.empty() && line.front() == '{' && line.find('}') != std::string_view::npos;
}

bool ParseMoveList(const std::vector<std::string> &lines, TMoveListAnswer &answer) {
  TMoveListAnswer parsed;
  enum { Players, Heads, Rule, Rows } stage = Players;
  for (const std::string &raw : lines) {
    const std::string_view line = Trim(raw);
    if (line.empty())
      continue;
    switch (stage) {
    case Players:
      if (ReadGameNo(line, parsed.GameNo))
        break;
      if (!ReadPlayers(line, parsed.White, parsed.Black))
        return false;
      stage = Heads;
      break;
    case Heads:
      if (StartsWith(line, "<12> ")) {
        // A start board that does not parse fails the whole answer.
        parsed.HasStart = ParseStyle12(line, parsed.Start);
        if (!parsed.HasStart)
          return false;
      } else if (StartsWith(line, "Move ")) {
        stage = Rule;
      }
      break; // the match line ("Unrated blitz match, ...") says nothing the board lines do not
    case Rule:
      if (line.find_first_not_of("- ") != std::string_view::npos)
        return false;
      stage = Rows;
      break;
    case Rows:
      if (ClosesMoveList(line)) {
        // "{White resigns} 1-0" gives "White resigns".
        parsed.Ending = line.substr(1, line.find('}') - 1);
        answer = std::move(parsed);
        return true;
      }
      if (!ReadRow(line, parsed.Moves))
        return false;
      break;
    }
  }
  // The lines ran out before the closing line, so answer is left untouched.
  return false;
}
