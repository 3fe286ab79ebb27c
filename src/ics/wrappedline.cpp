// A challenge of the original code for a wild board breaks its line before
// the board's name; the name follows on a line of its own that starts with a
// backslash. The two are read as one challenge and shown as they came.
#include "base/text.h"
#include "ics/classify.h"
#include "ics/session.h"

namespace {

bool OpensWrappedChallenge(std::string_view text) {
  constexpr std::string_view open = "Challenge: ", cut = " Loaded from";
  const std::string_view trimmed = TrimBlanks(text);
  return trimmed.substr(0, open.size()) == open && trimmed.size() > cut.size() &&
         trimmed.substr(trimmed.size() - cut.size()) == cut;
}

bool IsContinuation(std::string_view text) {
  text = Trim(text);
  return !text.empty() && text[0] == '\\';
}

} // namespace

bool TIcsSession::TakeWrappedLine(const std::string &line) {
  // A prompt read together with the line belongs to the line before it.
  std::string text = line;
  const bool prompted = StripPrompts(text);
  if (WrapStart.empty()) {
    if (!OpensWrappedChallenge(text))
      return false;
    WrapStart = text;
  } else if (!IsContinuation(text)) {
    ReleaseWrappedLine();
    return false;
  } else {
    JoinWrappedLine(text);
  }
  if (prompted && State == ssOnline)
    PromptArrived();
  return true;
}

void TIcsSession::JoinWrappedLine(const std::string &continuation) {
  const std::string start = std::move(WrapStart);
  WrapStart.clear();
  AddLine(Console(), start);
  AddLine(Console(), continuation);
  ClassifyLine(std::string(TrimBlanks(start)) + " " +
                   std::string(Trim(Trim(continuation).substr(1))),
               Scratch);
  if (OnEvent)
    OnEvent(Scratch);
}

void TIcsSession::ReleaseWrappedLine() {
  if (WrapStart.empty())
    return;
  const std::string start = std::move(WrapStart);
  WrapStart.clear();
  ClassifyLine(start, Scratch);
  HandleEvent(Scratch);
}
