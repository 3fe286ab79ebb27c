/*
 * Feed adds each chunk to PendingText after telnet filtering, then removes timeseal pings and NUL
 * bytes and hands whole lines to the sink. A rest that looks like a prompt goes out whole through
 * OnPrompt. Otherwise a rest of MaxPendingBytes or more is cut into forced lines. Scans start near
 * the end of the earlier text, because that part was already cleaned in an earlier call.
 */
#include "net/incoming.h"

#include "net/timeseal.h"

#include <algorithm>

namespace {

// Replaces out's content with text minus every carriage return; reusing Scratch keeps its capacity
// from one line to the next.
void AppendWithoutCr(std::string &out, std::string_view text) {
  out.clear();
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r')
      out += c;
}

} // namespace

void TIncomingText::Reset() {
  PendingText.clear();
  // Clearing IacState keeps a telnet command cut off at the end of the old stream from eating the
  // first bytes of the new one.
  IacState = 0;
}

std::string TIncomingText::TakeRest() {
  std::string rest;
  AppendWithoutCr(rest, PendingText);
  PendingText.clear();
  return rest;
}

void TIncomingText::Feed(std::string_view bytes, TIncomingSink &sink) {
  const size_t oldSize = PendingText.size();
  FilterTelnet(bytes);
  // Earlier text holds no ping, NUL or line feed any more; only a ping whose
  // first bytes came with the previous chunk reaches back before the new bytes.
  const size_t scanFrom =
      oldSize >= TimesealPing.size() - 1 ? oldSize - (TimesealPing.size() - 1) : 0;
  RemovePings(scanFrom, sink);
  RemoveNuls(scanFrom);
  size_t restStart = CutLines(scanFrom, sink);
  PendingText.erase(0, restStart);

  // A prompt takes the whole rest, so the forced cutting below is skipped.
  if (EndsInPrompt()) {
    AppendWithoutCr(Scratch, PendingText);
    PendingText.clear();
    sink.OnPrompt(Scratch);
    return;
  }
  while (PendingText.size() >= MaxPendingBytes) {
    AppendWithoutCr(Scratch, std::string_view(PendingText).substr(0, MaxPendingBytes));
    PendingText.erase(0, MaxPendingBytes);
    sink.OnLine(Scratch);
  }
}

void TIncomingText::FilterTelnet(std::string_view bytes) {
  PendingText.reserve(PendingText.size() + bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // IacState counts the bytes still to drop. A 255 sets it to 2. A command byte below 251 ends
    // at 0, while one from 251 up leaves 1 for its option byte. So 255 241 drops two bytes, and
    // 255 253 1 drops three.
    if (IacState >= 1) {
      if (IacState == 2 && byte < 251)
        IacState = 1;
      --IacState;
    } else if (byte == 255) {
      IacState = 2;
    } else {
      PendingText += c;
    }
  }
}

void TIncomingText::RemovePings(size_t from, TIncomingSink &sink) {
  size_t at = PendingText.find(TimesealPing, from);
  while (at != std::string::npos) {
    PendingText.erase(at, TimesealPing.size());
    sink.OnPing();
    // Removing a ping can join the bytes around it into another one.
    const size_t back =
        std::max(from, at >= TimesealPing.size() - 1 ? at - (TimesealPing.size() - 1) : 0);
    at = PendingText.find(TimesealPing, back);
  }
}

void TIncomingText::RemoveNuls(size_t from) {
  if (PendingText.find('\0', from) == std::string::npos)
    return;
  auto tail =
      std::remove(PendingText.begin() + static_cast<std::ptrdiff_t>(from), PendingText.end(), '\0');
  PendingText.erase(tail, PendingText.end());
}

size_t TIncomingText::CutLines(size_t from, TIncomingSink &sink) {
  // Lines start at 0 because the earlier text holds no line feed; only the search begins at from.
  size_t lineStart = 0;
  size_t feed = PendingText.find('\n', from);
  while (feed != std::string::npos) {
    AppendWithoutCr(Scratch, std::string_view(PendingText).substr(lineStart, feed - lineStart));
    sink.OnLine(Scratch);
    lineStart = feed + 1;
    feed = PendingText.find('\n', lineStart);
  }
  return lineStart;
}

bool TIncomingText::EndsInPrompt() const {
  // The last two characters that are not carriage returns decide.
  char last = 0, beforeLast = 0;
  int seen = 0;
  for (size_t i = PendingText.size(); i > 0 && seen < 2; --i) {
    const char c = PendingText[i - 1];
    if (c == '\r')
      continue;
    (seen == 0 ? last : beforeLast) = c;
    ++seen;
  }
  if (seen == 2 && last == ' ' && (beforeLast == '%' || beforeLast == ':' || beforeLast == '>'))
    return true;
  // The guest question of servers on the original code ends without a blank.
  constexpr std::string_view guestQuestion = "Press return to enter ";
  // Leading carriage returns are skipped before the question is compared; a rest of nothing but
  // carriage returns makes start its end.
  const size_t start = std::min(PendingText.find_first_not_of('\r'), PendingText.size());
  return seen == 2 && last == ':' && beforeLast == '"' &&
         std::string_view(PendingText).substr(start, guestQuestion.size()) == guestQuestion;
}
