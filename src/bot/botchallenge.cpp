// Around the games: tournament pairings, challenges, offers, refused moves
// and the after-game command.

#include "base/clock.h"
#include "base/text.h"
#include "bot/bot.h"

void TIcsBot::OnServerEvent(const TIcsEvent &event) {
  // Tournament lines are remembered even while inactive, so a pairing announced before activation
  // still counts later.
  RememberTourneyLine(event);
  if (!Active)
    return;
  if (event.Kind == ieLine && event.Text.compare(0, 13, "Illegal move ") == 0) {
    Status("The server refused the move: " + event.Text, true);
    // The game just moved in no longer waits for an answer, and MovedGameId returns to -1 until
    // the next move.
    Unanswered.erase(MovedGameId);
    MovedGameId = -1;
  } else if (event.Kind == ieChallenge) {
    AnswerChallenge(event);
  } else if (event.Kind == ieOffer) {
    AnswerOffer(event);
  }
  ReadComputerList(event);
  WatchOwnSeeks(event);
}

void TIcsBot::RememberTourneyLine(const TIcsEvent &event) {
  // Lines are kept in lower case, so IsTourneyOpponent can compare them with lower-cased handles.
  std::string lower = LowerAscii(event.Text);
  const bool channel49 = event.Kind == ieChat && event.ChatKind == ckChannel && event.Number == 49;
  const bool manager = event.Kind == ieChat && LowerAscii(event.Player.substr(0, 5)) == "mamer";
  // A line is kept when it is a chat on channel 49, a chat from a handle starting with "mamer" in
  // any case, or any event text containing "tourn".
  if (!channel49 && !manager && lower.find("tourn") == std::string::npos)
    return;
  TourneyLines.push_back(std::move(lower));
  // The oldest lines are dropped, so at most MaxTourneyLines remain.
  while (TourneyLines.size() > MaxTourneyLines)
    TourneyLines.pop_front();
}

bool TIcsBot::IsTourneyOpponent(const std::string &handle) const {
  const std::string opponent = LowerAscii(handle);
  const std::string user = LowerAscii(Session.ServerHandle);
  // Newest first: an opponent counts when both handles appear as words in the same remembered
  // line.
  for (auto line = TourneyLines.rbegin(); line != TourneyLines.rend(); ++line)
    if (ContainsWord(*line, opponent) && ContainsWord(*line, user))
      return true;
  return false;
}

void TIcsBot::AnswerChallenge(const TIcsEvent &event) {
  const std::string &challenger = event.White;
  // The checks run in order: draining, unknown fields, no engine, then the rules; each failure
  // declines at once.
  if (StopAfterGames) {
    Session.SendCommand("decline " + challenger, true);
    Status("Stopping after this game: challenge of " + challenger + " declined", false);
    Answered("Declined the challenge of " + challenger + ": stopping after this game");
    return;
  }
  // With no blank in the text, find gives npos and npos + 1 wraps to 0, so the whole text is
  // checked.
  const std::string fields = event.Text.substr(event.Text.find(' ') + 1);
  if (!ChallengeFieldsKnown(fields)) {
    Session.SendCommand("decline " + challenger, true);
    Alert("Challenge of " + challenger + " declined: the line has fields not understood");
    Answered("Declined the challenge of " + challenger + ": the line has fields not understood");
    return;
  }
  // The engine gave up earlier: each challenge tries it once more.
  if (!EngineProcess && !StartEngine()) {
    Session.SendCommand("decline " + challenger, true);
    Alert("No engine runs: challenge of " + challenger + " declined");
    Answered("Declined the challenge of " + challenger + ": no engine runs");
    return;
  }
  TChallenge challenge = ChallengeOf(event);
  challenge.Kind.OpponentIsComputer = IsComputer(challenger);
  // A challenge is a tournament game when the line says so or a remembered tournament line pairs
  // the two.
  challenge.Tournament = challenge.Tournament || IsTourneyOpponent(challenger);
  const TOpponentHistory history =
      OpponentHistory ? OpponentHistory(challenger) : TOpponentHistory{};
  TChallengeVerdict verdict = JudgeChallenge(challenge, Settings, history);
  // Only variants pass through EngineObjection, and an empty objection means the challenge stays
  // accepted.
  if (verdict.Accept && !IsStandardGameType(challenge.Kind.Type)) {
    verdict.Reason = EngineObjection(challenge.Kind);
    verdict.Accept = verdict.Reason.empty();
  }
  if (!verdict.Accept) {
    DeclineChallenge(challenger, verdict);
    return;
  }
  Session.SendCommand("accept " + challenger, true);
  // Records a TickMs() time ChallengeHoldMs ahead of now.
  ChallengeHeldUntil = TickMs() + ChallengeHoldMs;
  if (verdict.Tournament)
    Status("Tournament game: challenge of " + challenger + " accepted", false);
  Answered("Accepted the challenge of " + challenger);
}

void TIcsBot::DeclineChallenge(const std::string &challenger, const TChallengeVerdict &verdict) {
  Session.SendCommand("decline " + challenger, true);
  // The tell is optional, and it goes out after the decline.
  if (!verdict.Tell.empty())
    Session.SendCommand("tell " + challenger + " " + verdict.Tell, false);
  Note("Challenge of " + challenger + " declined: " + verdict.Reason);
  Answered("Declined the challenge of " + challenger + ": " + verdict.Reason);
  if (OnChallengeDeclined)
    OnChallengeDeclined(challenger);
}

void TIcsBot::Answered(const std::string &text) {
  if (OnAnswered)
    OnAnswered(text);
}

void TIcsBot::OnGameEnd(TIcsGame &game) {
  // Both the pointer and the serial must match, so another game at the same address does not stop
  // the search.
  if ((ThinkGame == &game && ThinkSerial == game.Serial) ||
      (PonderGame == &game && PonderSerial == game.Serial))
    StopSearch();
  // Each per-game record is keyed by serial and dropped here.
  Unanswered.erase(game.Serial);
  Supervisor.Forget(game.Serial);
  GamePools.erase(game.Serial);
  LastScores.erase(game.Serial);
  if (game.MyColor())
    SeeksOut = false;
  // The after-game command goes out only while active and not draining, and only for games in
  // which the account had a colour.
  if (Active && !StopAfterGames && game.MyColor() && !Settings.AfterGame.empty())
    Session.SendCommand(Settings.AfterGame, true);
}
