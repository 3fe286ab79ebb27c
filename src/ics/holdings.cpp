#include "ics/protoparse.h"

namespace ficsproto {

namespace {

// "[NBP]" → "NBP"; false for anything but pieces that can be in hand.
bool HandLetters(std::string_view word, std::string &letters) {
  if (word.size() < 2 || word.front() != '[' || word.back() != ']')
    return false;
  letters.clear();
  for (char c : word.substr(1, word.size() - 2)) {
    const char upper = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    if (std::string_view("PNBRQ").find(upper) == std::string_view::npos)
      return false;
    letters += upper;
  }
  return true;
}

} // namespace

// "<b1> game 12 white [NB] black [P]", perhaps followed by the piece just
// passed in bughouse ("<- BN"), which is left out.
bool ParseHoldings(std::string_view text, TIcsEvent &event) {
  thread_local std::vector<std::string_view> words;
  SplitViews(text, words);
  if (words.size() < 7 || words[0] != "<b1>" || words[1] != "game" || words[3] != "white" ||
      words[5] != "black")
    return false;
  const int gameNo = ToInt(words[2], -1);
  std::string white, black;
  if (gameNo <= 0 || !HandLetters(words[4], white) || !HandLetters(words[6], black))
    return false;
  event.Kind = ieHoldings;
  event.GameNo = gameNo;
  event.White = std::move(white);
  event.Black = std::move(black);
  return true;
}

} // namespace ficsproto
