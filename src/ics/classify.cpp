/*
 * Turns one server line into a TIcsEvent. Leading "name% " prompts are measured first, and a line
 * holding nothing else becomes iePrompt. The rest is tried against recognizers in a fixed order:
 * board lines, holdings, seeks, brace game lines, match lines, login and password prompts, guest
 * and session banners, then offers, chats and listings. The event is reset on entry, so nothing
 * from an earlier line survives. A line no recognizer claims is reset again and keeps only its
 * text. StripPrompts and BeginsWithPrompt use the same prompt scan.
 */
#include "ics/protoparse.h"

using namespace ficsproto;

namespace {

// Length of a leading run of lower-case letters.
size_t LowerRun(std::string_view text, size_t from) {
  size_t at = from;
  while (at < text.size() && text[at] >= 'a' && text[at] <= 'z')
    ++at;
  return at - from;
}

void Reset(TIcsEvent &event) {
  // Cheaper than assigning a fresh record: the strings keep their storage.
  event.Kind = ieLine;
  event.Text.clear();
  event.Style12 = TStyle12();
  event.GameNo = 0;
  event.White.clear();
  event.Black.clear();
  event.WhiteRating.clear();
  event.BlackRating.clear();
  event.Rated = false;
  event.GameType.clear();
  event.Time = 0;
  event.Increment = 0;
  event.Message.clear();
  event.Result.clear();
  event.Player.clear();
  event.Titles.clear();
  event.ChatKind = ckTell;
  event.Number = 0;
  event.OfferKind = okDraw;
  event.Color.clear();
  event.SeekIndex = 0;
  event.Removed.clear();
  event.Players.clear();
  event.Listing = lkGames;
}

// The prompts at the start of text: how many bytes they take, and whether
// the text is nothing but prompts (the last one may lack its blank).
size_t PromptPrefix(std::string_view text, bool &onlyPrompts) {
  size_t at = 0;
  // Each pass takes one lower-case word followed by "% ". For example, "fics% fics% hi" stops at
  // 12, and "hi" is not a prompt. A bare "fics%" leaves the loop at once, because no blank follows
  // it; it returns 0 with onlyPrompts set.
  for (;;) {
    const size_t letters = LowerRun(text, at);
    if (letters == 0 || at + letters + 1 >= text.size() || text[at + letters] != '%' ||
        text[at + letters + 1] != ' ')
      break;
    at += letters + 2;
  }
  const size_t letters = LowerRun(text, at);
  onlyPrompts = letters > 0 && at + letters + 1 == text.size() && text[at + letters] == '%';
  return at;
}

} // namespace

bool StripPrompts(std::string &text) {
  bool onlyPrompts = false;
  const size_t removed = PromptPrefix(text, onlyPrompts);
  if (onlyPrompts) {
    text.clear();
    return true;
  }
  text.erase(0, removed);
  return removed > 0;
}

bool BeginsWithPrompt(std::string_view text) {
  bool onlyPrompts = false;
  // The flag is needed because a bare "fics%" measures 0 bytes.
  return PromptPrefix(text, onlyPrompts) > 0 || onlyPrompts;
}

void ClassifyLine(std::string_view line, TIcsEvent &event) {
  Reset(event);
  bool onlyPrompts = false;
  const size_t promptBytes = PromptPrefix(line, onlyPrompts);
  const std::string_view s = onlyPrompts ? std::string_view() : line.substr(promptBytes);
  // "fics%   " also lands here: the scan stops after "fics% ", and the trailing blanks trim to
  // nothing.
  if ((onlyPrompts || promptBytes > 0) && Trim(s).empty()) {
    event.Kind = iePrompt;
    return;
  }
  event.Text = s;
  // An empty line stays ieLine with empty text.
  if (s.empty())
    return;

  if (StartsWith(s, "<12> ")) {
    // A "<12> " line that fails to parse stays ieLine with its text.
    if (ParseStyle12(s, event.Style12)) {
      event.Kind = ieStyle12;
      event.GameNo = event.Style12.GameNo;
    }
    return;
  }
  if (StartsWith(s, "<b1> ")) {
    (void)ParseHoldings(s, event);
    return;
  }
  // Only ParseSeek decides whether a '<' line is a seek; other '<' lines go on to the later tests.
  if (s[0] == '<' && ParseSeek(s, event))
    return;
  if (s[0] == '{') {
    (void)ParseGameLine(s, event); // any other brace line stays a plain line
    return;
  }
  if (StartsWith(s, "Creating: ")) {
    // 10 and 11 are the lengths of "Creating: " and "Challenge: ".
    if (ParseMatchLine(s.substr(10), event))
      event.Kind = ieCreating;
    return;
  }
  if (StartsWith(s, "Challenge: ")) {
    if (ParseMatchLine(s.substr(11), event))
      event.Kind = ieChallenge;
    return;
  }
  const std::string_view trimmed = Trim(s);
  if (trimmed == "login:") {
    event.Kind = ieLogin;
    return;
  }
  if (trimmed == "password:") {
    event.Kind = iePassword;
    return;
  }
  // "the server" on FICS proper, "the FICS" on servers of the original code.
  constexpr std::string_view guestPrefix = "Press return to enter ";
  // The name starts 5 bytes on, past ` as "`, and runs to the next quote or to the end of the
  // line.
  if (const size_t as = s.find(" as \"");
      as != std::string_view::npos && as >= guestPrefix.size() && StartsWith(s, guestPrefix)) {
    event.Kind = ieGuestName;
    const std::string_view rest = s.substr(as + 5);
    event.Player = rest.substr(0, rest.find('"'));
    return;
  }
  constexpr std::string_view sessionAs = " session as ";
  if (const size_t as = s.find(sessionAs);
      as != std::string_view::npos && StartsWith(s, "**** Starting ")) {
    event.Kind = ieSessionStart;
    std::string_view handle = s.substr(as + sessionAs.size());
    // For example, "**** Starting FICS session as Name(U) ****" gives "Name(U)" at the first
    // blank, then "Name" at the parenthesis.
    handle = handle.substr(0, handle.find(' '));
    event.Player = handle.substr(0, handle.find('('));
    return;
  }
  // Offers are tried before chats, and chats before listings. The first parser that accepts the
  // line wins.
  if (ParseOffer(s, event) || ParseChat(s, event) || ParseListing(s, event))
    return;
  // A parser that failed may have filled fields. The text is copied out, the event is reset, and
  // only the text is put back.
  const std::string text(s);
  Reset(event);
  event.Text = text;
}
