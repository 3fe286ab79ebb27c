// The "games" and "who" listings. FICS proper and servers on the original
// code print both with the same columns; they differ in how names are cut to
// the column (the original code truncates them), in the closing line ("(of N
// in progress)" or "(of N)") and in the ratings ("1500E" on FICS proper).
// Every part of a row is checked, so chat text that happens to start with a
// number stays a plain line.
#include "ics/protoparse.h"

#include <algorithm>

namespace ficsproto {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "1500", "1500E", "1500P", "0", "----" (no rating) or "++++" (a guest).
bool IsRating(std::string_view word) {
  // The placeholders are taken whole first, since the digit scan below would reject them at their
  // first character.
  if (word == "----" || word == "++++")
    return true;
  size_t digits = 0;
  while (digits < word.size() && IsDigit(word[digits]))
    ++digits;
  // One to four digits, then at most one trailing E or P: "1500P" passes, while "15000" and
  // "1500X" fail.
  if (digits == 0 || digits > 4)
    return false;
  return digits == word.size() ||
         (digits + 1 == word.size() && (word.back() == 'E' || word.back() == 'P'));
}

bool IsHandle(std::string_view word) {
  // A handle starts with a letter and has at most 20 letters, digits or underscores, so a rating
  // or a title group never passes as one.
  if (word.empty() || word.size() > 20 || !IsLetter(word[0]))
    return false;
  for (char c : word)
    if (!IsLetter(c) && !IsDigit(c) && c != '_')
      return false;
  return true;
}

bool IsNumber(std::string_view word) {
  return !word.empty() && word.size() <= 6 &&
         std::all_of(word.begin(), word.end(), [](char c) { return IsDigit(c); });
}

// "( 12 Anna 1400 Bob)" style heads of games not played: the mark and the
// part inside the parentheses.
bool SplitExamined(std::string_view head, std::string_view &mark, std::string_view &inner) {
  // Takes the first '(' and the last ')', and only blanks may follow the ')'. For " (Exam. 1400
  // Anna 1500 Bob)" the mark is "Exam." and inner becomes the rest, from the blank after it.
  const size_t open = head.find('(');
  const size_t close = head.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return false;
  if (!Trim(head.substr(close + 1)).empty())
    return false;
  inner = head.substr(open + 1, close - open - 1);
  const size_t blank = inner.find(' ');
  if (blank == std::string_view::npos)
    return false;
  mark = inner.substr(0, blank);
  inner = inner.substr(blank);
  return mark == "Exam." || mark == "Setup";
}

bool ParseGamesRow(std::string_view text, TIcsEvent &event) {
  const size_t open = text.find('[');
  // close is sought only after open and stays npos when open is, so one test covers both; six
  // positions apart leaves five characters inside, enough for the three flags read below.
  const size_t close = open == std::string_view::npos ? open : text.find(']', open);
  if (close == std::string_view::npos || close - open < 6)
    return false;
  std::string_view head = Trim(text.substr(0, open));
  const size_t firstBlank = head.find(' ');
  if (firstBlank == std::string_view::npos)
    return false;
  const std::string_view number = head.substr(0, firstBlank);
  head = head.substr(firstBlank);
  std::string_view mark;
  // A head with a parenthesis must be an examined or setup game; its inside replaces head so the
  // same four-word test follows.
  if (head.find('(') != std::string_view::npos && !SplitExamined(head, mark, head))
    return false;

  thread_local std::vector<std::string_view> words;
  SplitViews(head, words);
  // E.g. "  12 1500 Anna 1400 Bob [ br 5 0] 4:32 - 3:10 (39-39) W: 7": the number "12", then
  // rating, handle, rating, handle.
  if (!IsNumber(number) || words.size() != 4 || !IsRating(words[0]) || !IsHandle(words[1]) ||
      !IsRating(words[2]) || !IsHandle(words[3]))
    return false;
  const std::string_view inner = text.substr(open + 1, close - open - 1);
  // Inside the brackets come privacy (blank or 'p'), a game type letter, 'r' or 'u', then the
  // minutes and the increment as two numbers.
  const char privacy = inner[0], type = inner[1], rated = inner[2];
  if ((privacy != ' ' && privacy != 'p') || !IsLetter(type) || (rated != 'r' && rated != 'u'))
    return false;
  thread_local std::vector<std::string_view> control;
  SplitViews(inner.substr(3), control);
  if (control.size() != 2 || !IsNumber(control[0]) || !IsNumber(control[1]))
    return false;
  thread_local std::vector<std::string_view> tail;
  SplitViews(text.substr(close + 1), tail);
  if (tail.size() < 2)
    return false;
  // The row ends with the side to move and the move number; the clocks and material before them
  // are not checked.
  const std::string_view side = tail[tail.size() - 2];
  if ((side != "W:" && side != "B:") || !IsNumber(tail.back()))
    return false;

  event.Kind = ieGameListed;
  event.GameNo = ToInt(number, 0);
  event.WhiteRating = words[0];
  event.White = words[1];
  event.BlackRating = words[2];
  event.Black = words[3];
  event.GameType = std::string(1, type);
  event.Rated = rated == 'r';
  event.Time = ToInt(control[0], 0);
  event.Increment = ToInt(control[1], 0);
  event.Message = mark;
  event.Color = side.substr(0, 1);
  event.Number = ToInt(tail.back(), 0);
  return true;
}

// The status character between an entry's rating and handle; a blank is one of them.
constexpr std::string_view WhoStatusMarks = " ^~#:.&";

// One "1500^Anna(C)" entry from pos on; pos moves past it.
bool ParseWhoEntry(std::string_view text, size_t &pos, TListedPlayer &player) {
  // at walks ahead of pos, which moves only when the whole entry parses.
  size_t at = pos;
  if (text.substr(at, 4) == "----" || text.substr(at, 4) == "++++") {
    at += 4;
  } else {
    while (at < text.size() && IsDigit(text[at]) && at - pos < 4)
      ++at;
    if (at == pos)
      return false;
    // E or P joins the rating only when a status mark follows: "1500E.Anna" gives rating "1500E",
    // status '.', handle "Anna".
    if (at < text.size() && (text[at] == 'E' || text[at] == 'P') && at + 1 < text.size() &&
        WhoStatusMarks.find(text[at + 1]) != std::string_view::npos)
      ++at;
  }
  if (at >= text.size() || WhoStatusMarks.find(text[at]) == std::string_view::npos)
    return false;
  player.Rating = text.substr(pos, at - pos);
  player.Status = text[at++];
  const size_t nameStart = at;
  while (at < text.size() && (IsLetter(text[at]) || IsDigit(text[at]) || text[at] == '_'))
    ++at;
  if (!IsHandle(text.substr(nameStart, at - nameStart)))
    return false;
  player.Handle = text.substr(nameStart, at - nameStart);
  const size_t titlesStart = at;
  // Each title group holds one to three characters between its parentheses, as "(C)" or "(GM)"; an
  // unclosed group fails the entry.
  while (at < text.size() && text[at] == '(') {
    const size_t end = text.find(')', at);
    if (end == std::string_view::npos || end - at < 2 || end - at > 4)
      return false;
    at = end + 1;
  }
  player.Titles = text.substr(titlesStart, at - titlesStart);
  // An entry must end at a blank or the line's end, so a stray character after a handle or title
  // rejects the whole row.
  if (at < text.size() && text[at] != ' ')
    return false;
  pos = at;
  return true;
}

bool ParseWhoRow(std::string_view text, TIcsEvent &event) {
  // Entries go to a reused buffer and reach the event only when every entry has parsed, so a line
  // that fails partway yields no players.
  thread_local std::vector<TListedPlayer> players;
  players.clear();
  size_t pos = 0;
  for (;;) {
    while (pos < text.size() && text[pos] == ' ')
      ++pos;
    if (pos >= text.size())
      break;
    TListedPlayer player;
    if (!ParseWhoEntry(text, pos, player))
      return false;
    players.push_back(std::move(player));
  }
  if (players.empty())
    return false;
  event.Kind = iePlayersListed;
  event.Players = players;
  return true;
}

// "  47 games displayed (of 504).", " 823 players displayed (of 823). (*) ...",
// "There are no games in progress."
bool ParseListingEnd(std::string_view text, TIcsEvent &event) {
  const std::string_view trimmed = Trim(text);
  if (trimmed == "There are no games in progress." ||
      StartsWith(trimmed, "No matching games were found")) {
    event.Kind = ieListingEnd;
    event.Listing = lkGames;
    return true;
  }
  thread_local std::vector<std::string_view> words;
  SplitViews(trimmed, words);
  // " 47 games displayed (of 504)." gives lkGames and Number 47, the count shown; StartsWith lets
  // "displayed" carry punctuation.
  if (words.size() < 3 || !IsNumber(words[0]) || !StartsWith(words[2], "displayed"))
    return false;
  if (words[1] == "games" || words[1] == "game")
    event.Listing = lkGames;
  else if (words[1] == "players" || words[1] == "player")
    event.Listing = lkPlayers;
  else
    return false;
  event.Kind = ieListingEnd;
  event.Number = ToInt(words[0], 0);
  return true;
}

} // namespace

bool ParseListing(std::string_view text, TIcsEvent &event) {
  // The first non-blank character only picks the parsers, and each gets the untrimmed text: a
  // digit may open a games row, a who row or a count line; '+' or '-' only a who row; 'T' or 'N'
  // only a closing sentence.
  const std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty())
    return false;
  const char first = trimmed[0];
  if (IsDigit(first) && ParseGamesRow(text, event))
    return true;
  if ((IsDigit(first) || first == '+' || first == '-') && ParseWhoRow(text, event))
    return true;
  return (IsDigit(first) || first == 'T' || first == 'N') && ParseListingEnd(text, event);
}

} // namespace ficsproto
