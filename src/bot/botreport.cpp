// What the bot tells: the status bar text, the analysis texts, the whisper
// or kibitz after each move; and the flag it claims.

#include "base/text.h"
#include "bot/bot.h"

#include <cstdio>

std::string TIcsBot::ScoreText(bool whiteView) const {
  return EngineScoreText(LastInfo, SearchPos, whiteView);
}

std::string TIcsBot::PvText(size_t limit) const {
  return EnginePvText(SearchPos, LastInfo.PV, limit);
}

// Gives something like "<engine name> thinking d14 +0.42  lag 85 ms"; it is empty while inactive
// or without an engine, and depth and score are added only once a depth has arrived.
std::string TIcsBot::StatusText() const {
  if (!Active || !EngineProcess)
    return {};
  std::string text = EngineProcess->Name();
  if (PonderGame || ThinkGame) {
    text += PonderGame ? " pondering" : " thinking";
    if (Depth > 0)
      text += " d" + std::to_string(Depth) + " " + ScoreText(true);
  } else {
    text += " waiting";
  }
  if (Lag >= 0)
    text += "  lag " + std::to_string(Lag) + " ms";
  return text;
}

void TIcsBot::ReportMove(double seconds) {
  if (Settings.Kibitz == TKibitz::Nothing || !LastInfo.HasScore)
    return;
  char head[96];
  // The head is score/depth and the seconds with one decimal, cut to what fits in 96 bytes.
  std::snprintf(head, sizeof head, "%s/%d %.1fs", ScoreText(false).c_str(), Depth, seconds);
  std::string report = head;
  if (Nodes > 0)
    report.append(" ").append(FormatCount(Nodes)).append(" nodes");
  if (Nps > 0)
    report.append(" ").append(FormatCount(Nps)).append(" nps");
  report += " PV: " + PvText(150);
  Session.SendCommand((Settings.Kibitz == TKibitz::Whisper ? "whisper " : "kibitz ") + report,
                      false);
}

void TIcsBot::AutoFlag() {
  for (const auto &game : Session.Games) {
    const std::optional<TSide> mine = game->MyColor();
    // A flag is claimed only when the opponent is to move and the opponent's clock is below minus
    // FlagMarginMs.
    if (!mine || !game->IsPlaying() || !game->ClockRunning || game->Game.Pos.SideToMove == *mine ||
        game->ClockMs(Opponent(*mine)) >= -FlagMarginMs)
      continue;
    // FlagGameId and FlagPly limit the claim to one per game and ply; OnHistoryAdded shifts
    // FlagPly when earlier plies arrive.
    if (game->Serial == FlagGameId && game->Game.PlyCount == FlagPly)
      continue;
    FlagGameId = game->Serial;
    FlagPly = game->Game.PlyCount;
    Session.SendCommand("flag", false);
  }
}
