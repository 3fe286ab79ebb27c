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

bool TIcsSession::TakeWrappedLine(const std::string &text) {
  if (WrapStart.empty()) {
    if (!OpensWrappedChallenge(text))
      return false;
    WrapStart = text;
    return true;
  }
  if (!IsContinuation(text)) {
    ReleaseWrappedLine();
    return false;
  }
  const std::string start = std::move(WrapStart);
  WrapStart.clear();
  AddLine(Console(), start);
  AddLine(Console(), text);
  ClassifyLine(std::string(TrimBlanks(start)) + " " + std::string(Trim(Trim(text).substr(1))),
               Scratch);
  if (OnEvent)
    OnEvent(Scratch);
  return true;
}

void TIcsSession::ReleaseWrappedLine() {
  if (WrapStart.empty())
    return;
  const std::string start = std::move(WrapStart);
  WrapStart.clear();
  ClassifyLine(start, Scratch);
  HandleEvent(Scratch);
}
