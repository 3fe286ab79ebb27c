/*
 * Carries the engine player's messages to a listener and to the server. Hooks always points at a
 * listener; when none is set it points at a static one that ignores everything, so calls need no
 * null check. Analysis lines wait in Unshown until ShowAnalysis runs, and Status and Output call
 * it first, so queued lines come out before the message that follows them. Move reports go to the
 * server as a whisper or kibitz, and Note writes to the session's console without going through
 * the listener.
 */
#include "bot/botreporter.h"

#include "base/text.h"
#include "bot/botrules.h"
#include "bot/searchdriver.h"

#include <cstdio>

namespace {

TBotListener &NobodyListens() {
  static TBotListener nobody;
  return nobody;
}

} // namespace

TBotReporter::TBotReporter(TIcsSession &session) : Session(session), Hooks(&NobodyListens()) {}

std::string TSearchInfo::ScoreText(bool whiteView) const {
  return EngineScoreText(Last, Pos, whiteView);
}

std::string TSearchInfo::PvText(size_t limit) const {
  return EnginePvText(Pos, Last.PV, limit);
}

void TBotReporter::SetListener(TBotListener *listener) {
  Hooks = listener ? listener : &NobodyListens();
}

void TBotReporter::Status(const std::string &text, bool alert) {
  ShowAnalysis();
  Hooks->OnStatus(text, alert);
}

void TBotReporter::Output(const std::string &text, const std::string &score) {
  ShowAnalysis();
  Hooks->OnOutput(text, score);
}

void TBotReporter::Note(const std::string &text) {
  Session.AddChatLine(Session.Console(), "-- " + text, 0);
}

void TBotReporter::Alert(const std::string &text) {
  Note(text);
  Status(text, true);
}

void TBotReporter::Answered(const std::string &text) {
  Hooks->OnAnswered(text);
}

void TBotReporter::Queue(const TSearchInfo &info, int64_t timeMs, const std::string &ponderSan) {
  Unshown.push_back(TUnshown{info, timeMs, ponderSan});
}

// Swapping empties Unshown before any hook runs, so a line queued meanwhile waits for the next
// call instead of joining the vector being walked.
void TBotReporter::ShowAnalysis() {
  if (Unshown.empty())
    return;
  std::vector<TUnshown> lines;
  lines.swap(Unshown);
  for (const TUnshown &line : lines) {
    std::string pv = line.Info.PvText(400);
    // While pondering, the expected reply leads the variation in parentheses.
    if (!line.PonderSan.empty())
      pv = "(" + line.PonderSan + ") " + pv;
    const std::string score = line.Info.ScoreText(false);
    Hooks->OnOutput(EngineLineText(line.TimeMs, line.Info.Depth, score, line.Info.Nps, pv), score);
  }
}

void TBotReporter::ReportMove(TKibitz kibitz, const TSearchInfo &info, int64_t thinkMs) {
  // There is no report without a score, so a search that gave none stays silent.
  if (kibitz == TKibitz::Nothing || !info.Last.HasScore)
    return;
  char head[96];
  std::snprintf(head, sizeof head, "%s/%d %.1fs", info.ScoreText(false).c_str(), info.Depth,
                static_cast<double>(thinkMs) / 1000.0);
  std::string report = head;
  if (info.Nodes > 0)
    report.append(" ").append(FormatCount(info.Nodes)).append(" nodes");
  if (info.Nps > 0)
    report.append(" ").append(FormatCount(info.Nps)).append(" nps");
  // The server line carries about 150 characters of variation, plus the move that crossed the
  // limit.
  report += " PV: " + info.PvText(150);
  Session.SendCommand((kibitz == TKibitz::Whisper ? "whisper " : "kibitz ") + report, false);
}

void TBotReporter::ReportBookMove(TKibitz kibitz) {
  if (kibitz == TKibitz::Whisper)
    Session.SendCommand("whisper book", false);
  else if (kibitz == TKibitz::Kibitz)
    Session.SendCommand("kibitz book", false);
}

// Pondering is tested first, so it names the state when both are set.
std::string TBotReporter::StatusText(const std::string &engineName, const TSearchDriver &search) {
  std::string text = engineName;
  if (search.Pondering() || search.Thinking()) {
    text += search.Pondering() ? " pondering" : " thinking";
    if (search.Info().Depth > 0)
      text += " d" + std::to_string(search.Info().Depth) + " " + search.Info().ScoreText(true);
  } else {
    text += " waiting";
  }
  if (search.Lag() >= 0)
    text += "  lag " + std::to_string(search.Lag()) + " ms";
  return text;
}
