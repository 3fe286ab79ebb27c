/*
 * Parses seek lines, game start and end lines, and match request lines into TIcsEvent fields. Each
 * parser splits its line into words in a reused thread_local buffer and answers false when the
 * shape does not fit. ParseSeek and ParseGameLine set the event's Kind, while ParseMatchLine fills
 * only the match fields and leaves Kind as it was.
 */
#include "ics/protoparse.h"

namespace ficsproto {

namespace {

std::string_view WithoutParentheses(std::string_view word) {
  // Only a word wrapped at both ends loses its parentheses: "(1500)" gives "1500", and a lone "("
  // stays.
  if (word.size() > 1 && word.front() == '(' && word.back() == ')')
    return word.substr(1, word.size() - 2);
  return word;
}

} // namespace

bool ParseSeek(std::string_view text, TIcsEvent &event) {
  thread_local std::vector<std::string_view> words;
  SplitViews(text, words);
  if (words.empty())
    return false;
  if (words[0] == "<sc>") {
    event.Kind = ieSeekClear;
    return true;
  }
  if (words.size() < 2)
    return false;
  if (words[0] == "<sr>") {
    event.Kind = ieSeekRemove;
    for (size_t i = 1; i < words.size(); ++i)
      event.Removed.push_back(ToInt(words[i], -1));
    return true;
  }
  if (words[0] != "<s>")
    return false;
  event.Kind = ieSeek;
  event.SeekIndex = ToInt(words[1], -1);
  // Rated is reset because only an "r=r" pair sets it; other fields keep what the event held when
  // their key is absent.
  event.Rated = false;
  for (size_t i = 2; i < words.size(); ++i) {
    const size_t equals = words[i].find('=');
    if (equals == std::string_view::npos)
      continue;
    const std::string_view key = words[i].substr(0, equals);
    const std::string_view value = words[i].substr(equals + 1);
    if (key == "w")
      event.Player = value;
    else if (key == "ti")
      event.Titles = value;
    else if (key == "rt")
      event.WhiteRating = value;
    else if (key == "t")
      event.Time = ToInt(value, 0);
    else if (key == "i")
      event.Increment = ToInt(value, 0);
    else if (key == "r")
      event.Rated = value == "r";
    else if (key == "tp")
      event.GameType = value;
    else if (key == "c")
      event.Color = value;
  }
  return true;
}

bool ParseGameLine(std::string_view text, TIcsEvent &event) {
  constexpr std::string_view prefix = "{Game ";
  const size_t brace = text.find('}');
  if (!StartsWith(text, prefix) || brace == std::string_view::npos || brace < prefix.size())
    return false;
  // For "{Game 12 (Anna vs. Bob) Creating rated blitz match.}" inner runs to the brace, gameNo is
  // 12, the players are Anna and Bob, and result is empty.
  std::string_view inner = text.substr(prefix.size(), brace - prefix.size());
  const std::string_view result = Trim(text.substr(brace + 1));

  const size_t open = inner.find(" (");
  if (open == std::string_view::npos)
    return false;
  const int gameNo = ToInt(inner.substr(0, open), 0);
  inner = inner.substr(open + 2);
  const size_t close = inner.find(") ");
  if (close == std::string_view::npos)
    return false;
  thread_local std::vector<std::string_view> players;
  SplitViews(inner.substr(0, close), players);
  if (players.size() != 3 || players[1] != "vs.")
    return false;
  const std::string_view message = inner.substr(close + 2);

  // A start line is known by its message; any other line needs a result after the brace, as in
  // "{Game 12 (Anna vs. Bob) Anna resigns} 0-1".
  if (StartsWith(message, "Creating") || StartsWith(message, "Continuing"))
    event.Kind = ieGameStart;
  else if (result == "1-0" || result == "0-1" || result == "1/2-1/2" || result == "*")
    event.Kind = ieGameEnd;
  else
    return false;
  event.GameNo = gameNo;
  event.White = players[0];
  event.Black = players[2];
  event.Message = message;
  event.Result = result;
  return true;
}

bool ParseMatchLine(std::string_view text, TIcsEvent &event) {
  // A rating under 1000 is padded with blanks, "( 958)": one word like the others.
  thread_local std::string unpadded;
  // Each "( " loses its blank, so "( 958)" becomes "(958)"; the search resumes where the blank
  // was.
  if (text.find("( ") != std::string_view::npos) {
    unpadded.assign(text);
    for (size_t open = unpadded.find("( "); open != std::string::npos;
         open = unpadded.find("( ", open))
      unpadded.erase(open + 1, 1);
    text = unpadded;
  }
  thread_local std::vector<std::string_view> words;
  SplitViews(text, words);
  if (words.size() < 7)
    return false;
  size_t i = 2;
  std::string_view color;
  // An optional color word after the first rating shifts the opponent and all later fields by one,
  // so i indexes the opponent.
  if (words[2] == "[white]" || words[2] == "[black]") {
    color = words[2].substr(1, 5);
    i = 3;
  }
  if (words.size() < i + 6)
    return false;
  // In "Anna (1500) Bob (1400) rated blitz 5 0." the last word is "0.", and its dot is removed
  // before it is read as the increment.
  std::string increment(words[i + 5]);
  if (const size_t dot = increment.find('.'); dot != std::string::npos)
    increment.erase(dot, 1);
  const int time = ToInt(words[i + 4], -1);
  const int incrementSeconds = ToInt(increment, -1);
  if (time < 0 || incrementSeconds < 0)
    return false;
  event.White = words[0];
  event.WhiteRating = WithoutParentheses(words[1]);
  event.Color = color;
  event.Black = words[i];
  event.BlackRating = WithoutParentheses(words[i + 1]);
  event.Rated = words[i + 2] == "rated";
  event.GameType = words[i + 3];
  // The original code calls every wild board "wild" and names it after.
  if (words[i + 3] == "wild" && words.size() == i + 9 && words[i + 6] == "Loaded" &&
      words[i + 7] == "from") {
    std::string_view board = words[i + 8];
    if (board.size() > 1 && board.back() == '.')
      board.remove_suffix(1);
    if (StartsWith(board, "wild/"))
      event.GameType = board;
  }
  event.Time = time;
  event.Increment = incrementSeconds;
  return true;
}

} // namespace ficsproto
