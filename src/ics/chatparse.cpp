/*
 * Recognises the server's chat lines and offer lines. ParseHandleParts reads a handle, its
 * parenthesised title or rating groups and an optional "[number]", and reports where the groups
 * end so callers can cut out the titles text. ParseChat tries three line shapes, ":Name t-shouts:
 * ...", "--> Name ..." and "Name...(channel): ..." or "Name... verb: ...", and fills the TIcsEvent
 * only when one matches. ParseOffer matches fixed phrases right after a handle.
 */
#include "ics/protoparse.h"

#include <algorithm>

namespace {

bool IsHandleChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

struct TChatKeyword {
  std::string_view Word;
  TChatKind Kind;
};

// ParseChat requires a blank after the keyword, so a line with nothing after the colon is no chat.
constexpr TChatKeyword ChatKeywords[] = {
    {"tells you:", ckTell},  {"says:", ckSay},        {"shouts:", ckShout},
    {"c-shouts:", ckCShout}, {"kibitzes:", ckKibitz}, {"whispers:", ckWhisper},
};

struct TOfferPhrase {
  std::string_view Phrase;
  TOfferKind Kind;
};

// Each phrase starts with the blank that follows the handle and is matched as a prefix, so text
// after it is ignored.
constexpr TOfferPhrase OfferPhrases[] = {
    {" offers you a draw", okDraw},        {" would like to abort", okAbort},
    {" would like to adjourn", okAdjourn}, {" would like to take back", okTakeBack},
    {" would like to pause", okPause},
};

// titlesEnd: where the title groups end and a "[number]" may begin.
bool ParseHandleParts(std::string_view text, size_t &pos, std::string &name, size_t &titlesEnd,
                      int &number) {
  number = -1;
  size_t at = pos;
  while (at < text.size() && IsHandleChar(text[at]))
    ++at;
  // A handle must start with a letter: "49" or "_x" is refused. pos is written only on success.
  if (at == pos || !IsLetter(text[pos]))
    return false;
  name.assign(text.substr(pos, at - pos));

  while (at < text.size() && text[at] == '(') {
    size_t end = at + 1;
    // A rating under 1000 is padded with blanks: "( 958)".
    while (end < text.size() && text[end] == ' ')
      ++end;
    // Counts the blanks after '(' that pad a short rating.
    const size_t padding = end - at - 1;
    while (end < text.size() && text[end] != ')' && text[end] != ' ')
      ++end;
    // A group must close with ')' and hold no blank. Otherwise reading stops with at still on the
    // '('.
    if (end >= text.size() || text[end] == ' ')
      break;
    // A padded group must hold digits only and at least one: "( 958)" is accepted, "( GM)" stops
    // the groups.
    if (padding > 0 &&
        (end == at + 1 + padding ||
         !std::all_of(text.begin() + long(at + 1 + padding), text.begin() + long(end), IsDigit)))
      break;
    // "(49):" after a handle is a channel number, not a title.
    if (end + 1 < text.size() && text[end + 1] == ':' && end > at + 1 && IsDigit(text[at + 1]))
      break;
    // "Eve(GM)(49): hi" takes "(GM)" and stops at "(49)" because ':' follows, so titlesEnd sits on
    // "(49)" and ParseChat reads the channel from there.
    at = end + 1;
  }
  titlesEnd = at;

  // "Eve(1800)[12] kibitzes: ..." gives number 12. Without a closing ']' the number stays -1 and
  // at does not move.
  if (at + 2 < text.size() && text[at] == '[' && IsDigit(text[at + 1])) {
    size_t end = at + 1;
    while (end < text.size() && IsDigit(text[end]))
      ++end;
    if (end < text.size() && text[end] == ']') {
      // A number too long for the server's game numbers still ends the bracket.
      number = ToInt(text.substr(at + 1, end - at - 1), -1);
      at = end + 1;
    }
  }
  pos = at;
  return true;
}

} // namespace

bool ParseHandle(std::string_view text, size_t &pos, std::string &name, int &number) {
  size_t titlesEnd = 0;
  return ParseHandleParts(text, pos, name, titlesEnd, number);
}

namespace ficsproto {

// The event is changed only when a phrase matches.
bool ParseOffer(std::string_view text, TIcsEvent &event) {
  size_t pos = 0;
  std::string name;
  int number = -1;
  if (!ParseHandle(text, pos, name, number))
    return false;
  const std::string_view rest = text.substr(pos);
  for (const TOfferPhrase &offer : OfferPhrases) {
    if (StartsWith(rest, offer.Phrase)) {
      event.Kind = ieOffer;
      event.OfferKind = offer.Kind;
      event.Player = std::move(name);
      return true;
    }
  }
  return false;
}

bool ParseChat(std::string_view text, TIcsEvent &event) {
  std::string name;
  int number = -1;
  size_t titlesEnd = 0;
  if (StartsWith(text, ":")) {
    size_t pos = 1;
    constexpr std::string_view verb = " t-shouts: ";
    // A t-shout line carries no game number, so a handle with one is refused.
    if (!ParseHandleParts(text, pos, name, titlesEnd, number) || number >= 0 ||
        !StartsWith(text.substr(pos), verb))
      return false;
    // The name is read from position 1 without gaps, so the titles are the text between its end
    // and titlesEnd.
    const size_t handleEnd = 1 + name.size();
    event.Kind = ieChat;
    event.ChatKind = ckTShout;
    event.Player = std::move(name);
    event.Titles = text.substr(handleEnd, titlesEnd - handleEnd);
    event.Message = text.substr(pos + verb.size());
    event.Number = -1;
    return true;
  }
  if (StartsWith(text, "--> ")) {
    size_t pos = 4;
    if (!ParseHandleParts(text, pos, name, titlesEnd, number))
      return false;
    const size_t handleEnd = 4 + name.size();
    event.Kind = ieChat;
    event.ChatKind = ckIt;
    event.Player = std::move(name);
    event.Titles = text.substr(handleEnd, titlesEnd - handleEnd);
    event.Message = Trim(text.substr(pos));
    // The "it" line keeps the trimmed text after the handle and its groups as its message, with
    // Number 0.
    event.Number = 0;
    return true;
  }

  size_t pos = 0;
  if (!ParseHandleParts(text, pos, name, titlesEnd, number))
    return false;
  const std::string_view titles = text.substr(name.size(), titlesEnd - name.size());
  const std::string_view rest = text.substr(pos);
  // "Eve(49): hello" gives channel 49 and the message "hello"; "(): " is refused by the length
  // check and a leading sign explicitly.
  if (StartsWith(rest, "(")) {
    const size_t close = rest.find("): ");
    if (close == std::string_view::npos || close < 2)
      return false;
    const int channel = ToInt(rest.substr(1, close - 1), -1);
    if (channel < 0 || rest[1] == '-' || rest[1] == '+')
      return false;
    event.ChatKind = ckChannel;
    event.Number = channel;
    event.Message = rest.substr(close + 3);
  } else {
    // "Eve tells you: hi" gives ckTell and "hi". The game number from "[12]" is kept here only;
    // channel lines use the channel instead.
    if (!StartsWith(rest, " "))
      return false;
    bool matched = false;
    for (const TChatKeyword &keyword : ChatKeywords) {
      const std::string_view after = rest.substr(1);
      if (StartsWith(after, keyword.Word) && after.size() > keyword.Word.size() &&
          after[keyword.Word.size()] == ' ') {
        event.ChatKind = keyword.Kind;
        event.Message = after.substr(keyword.Word.size() + 1);
        matched = true;
        break;
      }
    }
    if (!matched)
      return false;
    event.Number = number;
  }
  // Every failing path returns before any field is written, so the event is changed only on
  // success.
  event.Kind = ieChat;
  event.Player = std::move(name);
  event.Titles = titles;
  return true;
}

} // namespace ficsproto
