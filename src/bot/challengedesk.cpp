/*
 * Answers the server's challenges and keeps, for each game the account plays, the pool that game
 * was matched to. OnServerEvent remembers tournament lines on every event, even while the bot does
 * not play; only while it plays does it answer challenges and offers and feed the computer list
 * and the seek desk. Tick notices the moment the session comes online and runs LoggedIn, which
 * schedules the computer list that Tick then fetches hourly. OnGameUpdate takes a game's pool and
 * sets the engine up for it; OnGameEnd forgets the pool.
 */
#include "bot/challengedesk.h"

#include "base/clock.h"
#include "base/text.h"
#include "bot/botrules.h"
#include "bot/challengerules.h"
#include "bot/enginehost.h"

namespace {

// Only 2 to 17 ASCII letters count as a handle, so "Bot" passes but "(C)" or "1500" does not; this
// is what tells where the computer list ends.
bool IsHandle(std::string_view word) {
  if (word.size() < 2 || word.size() > 17)
    return false;
  for (const char c : word)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return false;
  return true;
}

} // namespace

TChallengeDesk::TChallengeDesk(TIcsSession &session, const TBotSettings &settings,
                               TEngineHost &host, const TSearchDriver &search,
                               TBotReporter &reporter)
    : Session(session), Settings(settings), Host(host), Reporter(reporter),
      Seeks(session, settings, reporter), Offers(session, search, reporter) {}

void TChallengeDesk::OnServerEvent(const TIcsEvent &event, bool playing) {
  // Runs before the playing check, so pairings announced while the bot is stopped still count once
  // it plays.
  RememberTourneyLine(event);
  if (!playing)
    return;
  if (event.Kind == ieChallenge) {
    AnswerChallenge(event);
  } else if (event.Kind == ieOffer) {
    if (const TIcsGame *game = Offers.GameOf(event))
      Offers.Answer(event, *game, GamePool(*game));
  }
  ReadComputerList(event);
  Seeks.OnServerEvent(event);
}

void TChallengeDesk::Tick() {
  const bool online = Session.State == ssOnline;
  // Runs once per login, on the edge from offline to online; Stopped clears WasOnline so the next
  // start runs it again.
  if (online && !WasOnline)
    LoggedIn();
  WasOnline = online;
  if (!online)
    return;
  // A value of -1 means the list is not scheduled: LoggedIn sets it only when some pool tells
  // computers from humans.
  if (ComputerListDue >= 0 && TickMs() >= ComputerListDue) {
    // FICS proper keeps the list; elsewhere "(C)" in handles tells.
    Session.SendCommand("showlist computer", false);
    ComputerListDue = TickMs() + ComputerListMs;
  }
  Seeks.Post(Draining);
}

int64_t TChallengeDesk::NextDeadlineMs() const {
  int64_t next = -1;
  if (Session.State != ssOnline)
    return next;
  Earliest(next, ComputerListDue);
  Earliest(next, Seeks.NextDeadlineMs());
  return next;
}

// Challenges and pairings.

void TChallengeDesk::RememberTourneyLine(const TIcsEvent &event) {
  std::string lower = LowerAscii(event.Text);
  const bool channel49 = event.Kind == ieChat && event.ChatKind == ckChannel && event.Number == 49;
  const bool manager = event.Kind == ieChat && LowerAscii(event.Player.substr(0, 5)) == "mamer";
  // A line is kept if it is on channel 49, comes from a player whose handle starts with "mamer" in
  // any case, or mentions "tourn" anywhere.
  if (!channel49 && !manager && lower.find("tourn") == std::string::npos)
    return;
  Pairings.push_back(std::move(lower));
  // Only the latest 60 lines are kept, dropped oldest first.
  while (Pairings.size() > MaxTourneyLines)
    Pairings.pop_front();
}

bool TChallengeDesk::IsTourneyOpponent(const std::string &handle) const {
  const std::string opponent = LowerAscii(handle);
  const std::string user = LowerAscii(Session.ServerHandle);
  // Searches newest first; a line must contain both handles as words, so a pairing "alice vs
  // mybot" makes alice a tournament opponent of mybot.
  for (auto line = Pairings.rbegin(); line != Pairings.rend(); ++line)
    if (ContainsWord(*line, opponent) && ContainsWord(*line, user))
      return true;
  return false;
}

void TChallengeDesk::AnswerChallenge(const TIcsEvent &event) {
  const std::string &challenger = event.White;
  if (Draining) {
    Session.SendCommand("decline " + challenger, true);
    Reporter.Status("Stopping after this game: challenge of " + challenger + " declined", false);
    Reporter.Answered("Declined the challenge of " + challenger + ": stopping after this game");
    return;
  }
  // Skips the line's first word; when the text has no space, find gives npos, npos + 1 wraps to 0,
  // and the whole text is checked.
  const std::string fields = event.Text.substr(event.Text.find(' ') + 1);
  if (!ChallengeFieldsKnown(fields)) {
    Session.SendCommand("decline " + challenger, true);
    Reporter.Alert("Challenge of " + challenger + " declined: the line has fields not understood");
    Reporter.Answered("Declined the challenge of " + challenger +
                      ": the line has fields not understood");
    return;
  }
  // The engine gave up earlier: each challenge tries it once more.
  if (!Host.Engine() && !Host.Start()) {
    Session.SendCommand("decline " + challenger, true);
    Reporter.Alert("No engine runs: challenge of " + challenger + " declined");
    Reporter.Answered("Declined the challenge of " + challenger + ": no engine runs");
    return;
  }
  TChallenge challenge = ChallengeOf(event);
  challenge.Kind.OpponentIsComputer = IsComputer(challenger);
  challenge.Tournament = challenge.Tournament || IsTourneyOpponent(challenger);
  const TOpponentHistory history = Reporter.Listener().OpponentHistory(challenger);
  TChallengeVerdict verdict = JudgeChallenge(challenge, Settings, history);
  // The engine is asked about a variant only after the rules accept, so a declined variant
  // challenge never starts an engine.
  if (verdict.Accept && !IsStandardGameType(challenge.Kind.Type)) {
    verdict.Reason = Host.Objection(challenge.Kind);
    verdict.Accept = verdict.Reason.empty();
  }
  if (!verdict.Accept) {
    DeclineChallenge(challenger, verdict);
    return;
  }
  Session.SendCommand("accept " + challenger, true);
  // Tells the seek desk, so it can act on the accepted challenge.
  Seeks.ChallengeAccepted();
  if (verdict.Tournament)
    Reporter.Status("Tournament game: challenge of " + challenger + " accepted", false);
  Reporter.Answered("Accepted the challenge of " + challenger);
}

void TChallengeDesk::DeclineChallenge(const std::string &challenger,
                                      const TChallengeVerdict &verdict) {
  Session.SendCommand("decline " + challenger, true);
  // A tell goes out only when the verdict or pool gives one.
  if (!verdict.Tell.empty())
    Session.SendCommand("tell " + challenger + " " + verdict.Tell, false);
  Reporter.Note("Challenge of " + challenger + " declined: " + verdict.Reason);
  Reporter.Answered("Declined the challenge of " + challenger + ": " + verdict.Reason);
  Reporter.Listener().OnChallengeDeclined(challenger);
}

// Each game's pool.

bool TChallengeDesk::IsComputer(const std::string &handle) const {
  // "(C)" is matched case-sensitively in the handle as written; the list side compares lower case.
  return handle.find("(C)") != std::string::npos || Computers.count(LowerAscii(handle)) > 0;
}

TGameKind TChallengeDesk::GameKindOf(const TIcsGame &game) const {
  return {game.GameType, game.InitialTime, game.Increment, game.Rated,
          IsComputer(OpponentOf(game))};
}

const TPool &TChallengeDesk::GamePool(const TIcsGame &game) const {
  // A static default pool, so the returned reference stays valid for games whose serial was never
  // recorded.
  static const TPool everyGame;
  const auto found = GamePools.find(game.Serial);
  return found == GamePools.end() ? everyGame : found->second;
}

void TChallengeDesk::OnGameUpdate(const TIcsGame &game) {
  // Acts only on the first update of a game the account plays; later updates find the serial
  // already in GamePools.
  if (!game.MyColor() || !game.IsPlaying() || GamePools.count(game.Serial))
    return;
  const std::vector<TPool> pools = PoolsInForce(Settings);
  const TPool *pool = FindPool(pools, GameKindOf(game));
  // With no matching pool, a default TPool is stored, and SetUpFor below gets null, which sets up
  // the default engine.
  GamePools[game.Serial] = pool ? *pool : TPool{};
  Seeks.GameStarted();
  for (const auto &other : Session.Games)
    if (other->Serial != game.Serial && other->MyColor() && other->IsPlaying())
      return; // the engine is busy with another game and keeps its settings
  Host.SetUpFor(pool);
}

void TChallengeDesk::OnGameEnd(const TIcsGame &game, bool playing) {
  GamePools.erase(game.Serial);
  if (game.MyColor())
    Seeks.GameEnded();
  // The after-game command goes out only for the account's own game, while playing and not
  // draining, and only when one is set.
  if (playing && !Draining && game.MyColor() && !Settings.AfterGame.empty())
    Session.SendCommand(Settings.AfterGame, true);
}

// The login and the server's computer list.

void TChallengeDesk::LoggedIn() {
  if (!Settings.Formula.empty())
    Session.SendCommand("set formula " + Settings.Formula, false);
  ComputerListDue = -1;
  // The list is long: it is fetched only when some pool tells computers from humans.
  for (const TPool &pool : Settings.Pools)
    if (pool.Opponent != TOpponentKind::Any)
      ComputerListDue = TickMs();
  Seeks.LoggedIn();
}

void TChallengeDesk::ReadComputerList(const TIcsEvent &event) {
  // The header line clears the old list and starts reading a new one.
  if (event.Kind == ieLine && StartsWithAscii(event.Text, "-- computer list:")) {
    Computers.clear();
    ReadingComputers = true;
    return;
  }
  if (!ReadingComputers)
    return;
  const std::vector<std::string> words = SplitWords(event.Text);
  // An empty line or one with any word that is not a handle ends the list, and that line adds
  // nothing.
  bool allHandles = event.Kind == ieLine && !words.empty();
  for (const std::string &word : words)
    allHandles = allHandles && IsHandle(word);
  if (!allHandles) {
    ReadingComputers = false;
    return;
  }
  for (const std::string &word : words)
    Computers.insert(LowerAscii(word));
}
