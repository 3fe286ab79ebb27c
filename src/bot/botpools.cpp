// Each game's pool, the engine set up for it between games, and the
// server's computer list that tells computer opponents from humans.

#include "base/clock.h"
#include "base/text.h"
#include "bot/bot.h"

namespace {

// A handle here is 2 to 17 ASCII letters; a line holding any other word ends the computer list.
bool IsHandle(std::string_view word) {
  if (word.size() < 2 || word.size() > 17)
    return false;
  for (const char c : word)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return false;
  return true;
}

} // namespace

// Either mark is enough: "(C)" anywhere in the handle, or the lower-cased handle in the fetched
// list.
bool TIcsBot::IsComputer(const std::string &handle) const {
  return handle.find("(C)") != std::string::npos || Computers.count(LowerAscii(handle)) > 0;
}

TGameKind TIcsBot::GameKindOf(const TIcsGame &game) const {
  return {game.GameType, game.InitialTime, game.Increment, game.Rated,
          IsComputer(OpponentOf(game))};
}

std::string TIcsBot::OpponentOf(const TIcsGame &game) {
  const std::optional<TSide> mine = game.MyColor();
  if (!mine)
    return {};
  return *mine == TSide::White ? game.Black : game.White;
}

// Games with no pool taken share one default-constructed pool; because it is static, the returned
// reference stays valid.
const TPool &TIcsBot::GamePool(const TIcsGame &game) const {
  static const TPool everyGame;
  const auto found = GamePools.find(game.Serial);
  return found == GamePools.end() ? everyGame : found->second;
}

void TIcsBot::TakeGamePool(TIcsGame &game) {
  const std::vector<TPool> pools = PoolsInForce(Settings);
  const TPool *pool = FindPool(pools, GameKindOf(game));
  // A game that matches no pool in force still gets an entry, holding the default pool.
  GamePools[game.Serial] = pool ? *pool : TPool{};
  ChallengeHeldUntil = -1;
  SeeksForGame();
  for (const auto &other : Session.Games)
    if (other->Serial != game.Serial && other->MyColor() && other->IsPlaying())
      return; // the engine is busy with another game and keeps its settings
  SetUpEngineFor(pool);
}

void TIcsBot::SetUpEngineFor(const TPool *pool) {
  EnginePool = pool ? std::optional<TPool>(*pool) : std::nullopt;
  const TEngineSetup wanted = Setup();
  // Nothing changes when there is no engine or when the wanted setup equals the running one.
  if (!EngineProcess || wanted == Running)
    return;
  // A different engine path means a new process rather than changed options.
  if (wanted.EnginePath != Running.EnginePath) {
    Status("Pool " + (pool ? pool->Name : std::string("default")) + ": starting " +
               ShortPath(wanted.EnginePath),
           false);
    StopEngine();
    (void)StartEngine();
    return;
  }
  // Options the engine does not have read as an empty default.
  SetOptions(OptionChanges(Running, wanted, [this](const std::string &name) {
    const int index = EngineProcess->FindOption(name);
    return index < 0 ? std::string() : EngineProcess->GetOption(index).Default;
  }));
  Running = wanted;
}

void TIcsBot::TendAccount() {
  const bool online = Session.State == ssOnline;
  // LoggedIn runs once for each change from offline to online, not on every tick while online.
  if (online && !WasOnline)
    LoggedIn();
  WasOnline = online;
  if (!online)
    return;
  // A due time of -1 means the list is never fetched; once it is sent, the next fetch is
  // ComputerListMs later.
  if (ComputerListDue >= 0 && TickMs() >= ComputerListDue) {
    // FICS proper keeps the list; elsewhere "(C)" in handles tells.
    Session.SendCommand("showlist computer", false);
    ComputerListDue = TickMs() + ComputerListMs;
  }
  PostSeeks();
}

void TIcsBot::LoggedIn() {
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

void TIcsBot::ReadComputerList(const TIcsEvent &event) {
  // The header line empties the list and starts collecting from the lines after it.
  if (event.Kind == ieLine && StartsWithAscii(event.Text, "-- computer list:")) {
    Computers.clear();
    ReadingComputers = true;
    return;
  }
  if (!ReadingComputers)
    return;
  const std::vector<std::string> words = SplitWords(event.Text);
  // A non-line event, an empty line or any word that is not a handle ends the reading, and nothing
  // from that line is added.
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
