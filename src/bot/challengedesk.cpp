#include "bot/challengedesk.h"

#include "base/clock.h"
#include "base/text.h"
#include "bot/botrules.h"
#include "bot/challengerules.h"
#include "bot/enginehost.h"
#include "bot/searchdriver.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool IsHandle(std::string_view word) {
  if (word.size() < 2 || word.size() > 17)
    return false;
  for (const char c : word)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return false;
  return true;
}

// The other player of a game the account plays; empty in any other game.
std::string OpponentOf(const TIcsGame &game) {
  const std::optional<TSide> mine = game.MyColor();
  if (!mine)
    return {};
  return *mine == TSide::White ? game.Black : game.White;
}

// The account's moves made so far in the game.
int OwnMovesMade(const TIcsGame &game) {
  const int plies = game.Game.PlyCount;
  return game.MyColor() == TSide::White ? (plies + 1) / 2 : plies / 2;
}

// "seek 3 0 r m" as "3 0 rated".
std::string SeekText(const std::string &command) {
  std::vector<std::string> words = SplitWords(command);
  if (!words.empty() && SameTextAscii(words[0], "seek"))
    words.erase(words.begin());
  std::string text;
  int numbers = 0;
  std::string rating;
  for (const std::string &word : words) {
    int32_t number = 0;
    if (numbers < 2 && ParseInteger(word, number)) {
      text += (numbers++ ? " " : "") + word;
    } else if (word == "r" || word == "rated") {
      rating = "rated";
    } else if (word == "u" || word == "unrated") {
      rating = "unrated";
    }
  }
  if (!rating.empty())
    text += (text.empty() ? "" : " ") + rating;
  return text.empty() ? command : text;
}

} // namespace

TChallengeDesk::TChallengeDesk(TIcsSession &session, const TBotSettings &settings,
                               TEngineHost &host, const TSearchDriver &search,
                               TBotReporter &reporter)
    : Session(session), Settings(settings), Host(host), Search(search), Reporter(reporter) {}

void TChallengeDesk::OnServerEvent(const TIcsEvent &event, bool playing) {
  RememberTourneyLine(event);
  if (!playing)
    return;
  if (event.Kind == ieChallenge)
    AnswerChallenge(event);
  else if (event.Kind == ieOffer)
    AnswerOffer(event);
  ReadComputerList(event);
  WatchOwnSeeks(event);
}

void TChallengeDesk::Tick() {
  const bool online = Session.State == ssOnline;
  if (online && !WasOnline)
    LoggedIn();
  WasOnline = online;
  if (!online)
    return;
  if (ComputerListDue >= 0 && TickMs() >= ComputerListDue) {
    // FICS proper keeps the list; elsewhere "(C)" in handles tells.
    Session.SendCommand("showlist computer", false);
    ComputerListDue = TickMs() + ComputerListMs;
  }
  PostSeeks();
}

int64_t TChallengeDesk::NextDeadlineMs() const {
  int64_t next = -1;
  if (Session.State != ssOnline)
    return next;
  Earliest(next, ComputerListDue);
  if (!SeeksOut)
    Earliest(next, ChallengeHeldUntil);
  return next;
}

// Challenges and pairings.

void TChallengeDesk::RememberTourneyLine(const TIcsEvent &event) {
  std::string lower = LowerAscii(event.Text);
  const bool channel49 = event.Kind == ieChat && event.ChatKind == ckChannel && event.Number == 49;
  const bool manager = event.Kind == ieChat && LowerAscii(event.Player.substr(0, 5)) == "mamer";
  if (!channel49 && !manager && lower.find("tourn") == std::string::npos)
    return;
  Pairings.push_back(std::move(lower));
  while (Pairings.size() > MaxTourneyLines)
    Pairings.pop_front();
}

bool TChallengeDesk::IsTourneyOpponent(const std::string &handle) const {
  const std::string opponent = LowerAscii(handle);
  const std::string user = LowerAscii(Session.ServerHandle);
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
  if (verdict.Accept && !IsStandardGameType(challenge.Kind.Type)) {
    verdict.Reason = Host.Objection(challenge.Kind);
    verdict.Accept = verdict.Reason.empty();
  }
  if (!verdict.Accept) {
    DeclineChallenge(challenger, verdict);
    return;
  }
  Session.SendCommand("accept " + challenger, true);
  ChallengeHeldUntil = TickMs() + ChallengeHoldMs;
  if (verdict.Tournament)
    Reporter.Status("Tournament game: challenge of " + challenger + " accepted", false);
  Reporter.Answered("Accepted the challenge of " + challenger);
}

void TChallengeDesk::DeclineChallenge(const std::string &challenger,
                                      const TChallengeVerdict &verdict) {
  Session.SendCommand("decline " + challenger, true);
  if (!verdict.Tell.empty())
    Session.SendCommand("tell " + challenger + " " + verdict.Tell, false);
  Reporter.Note("Challenge of " + challenger + " declined: " + verdict.Reason);
  Reporter.Answered("Declined the challenge of " + challenger + ": " + verdict.Reason);
  Reporter.Listener().OnChallengeDeclined(challenger);
}

// Offers during a game.

TIcsGame *TChallengeDesk::GameAgainst(const std::string &opponent) const {
  for (const auto &game : Session.Games) {
    if (game->IsPlaying() && game->MyColor() &&
        LowerAscii(OpponentOf(*game)) == LowerAscii(opponent))
      return game.get();
  }
  return nullptr;
}

bool TChallengeDesk::DrawAcceptable(const TIcsGame &game, const TPool &pool,
                                    std::string &why) const {
  if (!pool.AcceptDraw) {
    why = "draws are not taken in this pool";
    return false;
  }
  const int moveNumber = game.Game.Pos.FullmoveNumber;
  if (moveNumber <= pool.DrawAfterMove) {
    why = "move " + std::to_string(moveNumber) + " is too early";
    return false;
  }
  const TUciInfo *info = Search.LastScore(game.Serial);
  if (!info) {
    why = "no score yet";
    return false;
  }
  const std::string shown = (info->ScoreIsMate ? "mate " : "score ") + std::to_string(info->Score);
  if (info->ScoreIsMate || std::llabs(info->Score) > pool.DrawScore) {
    why = shown + " is not level";
    return false;
  }
  why = shown;
  return true;
}

void TChallengeDesk::AnswerOffer(const TIcsEvent &event) {
  TIcsGame *game = GameAgainst(event.Player);
  if (!game)
    return;
  const TPool &pool = GamePool(*game);
  std::string what;
  std::string why;
  bool accept = false;
  switch (event.OfferKind) {
  case okDraw:
    what = "draw";
    accept = DrawAcceptable(*game, pool, why);
    break;
  case okAbort:
    what = "abort";
    accept = pool.AcceptAbort && OwnMovesMade(*game) < 2;
    why = !pool.AcceptAbort ? "aborts are not taken in this pool"
          : accept          ? "before our second move"
                            : "after our second move";
    break;
  case okAdjourn:
    what = "adjourn";
    accept = pool.AcceptAdjourn;
    why = accept ? "this pool adjourns" : "this pool does not adjourn";
    break;
  default:
    return;
  }
  Session.SendCommand((accept ? "accept " : "decline ") + what, false);
  const std::string answer =
      std::string(accept ? "Accepted" : "Declined") + " the " + what + " offer of " + event.Player;
  Reporter.Note(answer + ": " + why);
  Reporter.Answered(answer + ": " + why);
}

// Each game's pool.

bool TChallengeDesk::IsComputer(const std::string &handle) const {
  return handle.find("(C)") != std::string::npos || Computers.count(LowerAscii(handle)) > 0;
}

TGameKind TChallengeDesk::GameKindOf(const TIcsGame &game) const {
  return {game.GameType, game.InitialTime, game.Increment, game.Rated,
          IsComputer(OpponentOf(game))};
}

const TPool &TChallengeDesk::GamePool(const TIcsGame &game) const {
  static const TPool everyGame;
  const auto found = GamePools.find(game.Serial);
  return found == GamePools.end() ? everyGame : found->second;
}

void TChallengeDesk::OnGameUpdate(const TIcsGame &game) {
  if (!game.MyColor() || !game.IsPlaying() || GamePools.count(game.Serial))
    return;
  const std::vector<TPool> pools = PoolsInForce(Settings);
  const TPool *pool = FindPool(pools, GameKindOf(game));
  GamePools[game.Serial] = pool ? *pool : TPool{};
  ChallengeHeldUntil = -1;
  SeeksForGame();
  for (const auto &other : Session.Games)
    if (other->Serial != game.Serial && other->MyColor() && other->IsPlaying())
      return; // the engine is busy with another game and keeps its settings
  Host.SetUpFor(pool);
}

void TChallengeDesk::OnGameEnd(const TIcsGame &game, bool playing) {
  GamePools.erase(game.Serial);
  if (game.MyColor())
    SeeksOut = false;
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
  SeeksOut = false;
  OwnSeeks.clear();
}

void TChallengeDesk::ReadComputerList(const TIcsEvent &event) {
  if (event.Kind == ieLine && StartsWithAscii(event.Text, "-- computer list:")) {
    Computers.clear();
    ReadingComputers = true;
    return;
  }
  if (!ReadingComputers)
    return;
  const std::vector<std::string> words = SplitWords(event.Text);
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

// The pools' seeks: posted while the account is idle, posted again after
// each game, and taken back when a game starts and the server kept them.

void TChallengeDesk::PostSeeks() {
  if (SeeksOut || Draining || Session.State != ssOnline || Session.PlayingNow() ||
      (ChallengeHeldUntil >= 0 && TickMs() < ChallengeHeldUntil))
    return;
  std::vector<std::string> seeks;
  for (const TPool &pool : PoolsInForce(Settings))
    for (const std::string &seek : pool.Seeks)
      if (seeks.size() < MaxSeeks && std::find(seeks.begin(), seeks.end(), seek) == seeks.end())
        seeks.push_back(seek);
  ChallengeHeldUntil = -1;
  SeeksOut = true;
  if (seeks.empty())
    return;
  OwnSeekSeen = false;
  OwnSeeks.clear();
  SeeksPosted = true;
  std::string shown;
  for (const std::string &seek : seeks) {
    Session.SendCommand(seek, false);
    shown += (shown.empty() ? "" : ", ") + SeekText(seek);
  }
  Reporter.Note("seeking: " + shown);
}

void TChallengeDesk::WatchOwnSeeks(const TIcsEvent &event) {
  if (event.Kind == ieSeek && LowerAscii(event.Player) == LowerAscii(Session.ServerHandle)) {
    OwnSeekSeen = true;
    OwnSeeks.insert(event.SeekIndex);
  } else if (event.Kind == ieSeekRemove) {
    for (const int index : event.Removed)
      OwnSeeks.erase(index);
  } else if (event.Kind == ieSeekClear) {
    OwnSeeks.clear();
  }
}

void TChallengeDesk::SeeksForGame() {
  // Without the server's seek lines nobody can tell whether it took them back.
  const bool kept = !OwnSeeks.empty() || !OwnSeekSeen;
  if (SeeksPosted && kept)
    Session.SendCommand("unseek", false);
  SeeksPosted = false;
  OwnSeeks.clear();
}
