/*
 * Starts, restarts and reconfigures the UCI engine process that plays the account's games. Start
 * finds the program, checks the UCI handshake, records the announced variants, sends the hash,
 * threads, ponder and MultiPV settings, then the options saved in the ini file, then the pool's
 * own options, and waits for readiness. SetUpFor moves to a new pool's setup, starting a different
 * program or sending only the options that changed. Restart counts restarts through Watch and,
 * past the limit, GiveUp aborts, resigns or waits in every game in play. Running holds the setup
 * last sent, and VariantSent and Chess960Sent hold what the engine was last told.
 */
#include "bot/enginehost.h"

#include "base/clock.h"
#include "base/programsearch.h"
#include "bot/botrules.h"
#include "bot/searchdriver.h"
#include "chess/variantrules.h"

#include <filesystem>
#include <system_error>

namespace {

std::string OwnProgramFile() {
  std::error_code error;
  // The path comes from /proc/self/exe; where that link cannot be read, an empty string is
  // returned.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

bool IsAbsolute(const std::string &path) {
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  // Callers pass a non-empty path: ResolvePath tests for empty first. Both "C:x" and "/x" count as
  // absolute.
  return drive || path[0] == '/' || path[0] == '\\';
}

} // namespace

TEngineHost::TEngineHost(TIcsSession &session, const TBotSettings &settings, TBotReporter &reporter,
                         TSearchDriver &search)
    : Session(session), Settings(settings), Reporter(reporter), Search(search),
      OwnFile(OwnProgramFile()) {}

std::string TEngineHost::ResolvePath(const std::string &path) const {
  if (path.empty() || IsAbsolute(path))
    return path;
  // A relative path is joined to the directory of the bot's own program.
  return (std::filesystem::path(OwnFile).parent_path() / path).string();
}

TEngineSetup TEngineHost::Setup() const {
  return EngineSetupOf(Settings, EnginePool ? &*EnginePool : nullptr);
}

std::string TEngineHost::Program() const {
  return FindProgram(Setup().EnginePath);
}

std::string TEngineHost::FindProgram(const std::string &path) const {
  // Relative engine paths are looked up from the ini file's directory, or from the program's own
  // directory when no ini file is set.
  const std::string &settingsFile = IniFile.empty() ? OwnFile : IniFile;
  return ResolveProgramPath(path, std::filesystem::path(settingsFile).parent_path().string());
}

std::string TEngineHost::Name() const {
  if (Process)
    return Process->Name();
  std::string name = Setup().EnginePath;
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos)
    name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  // Example: "/engines/foo.exe" gives "foo"; the test dot > 0 keeps a name such as ".foo" whole.
  if (dot != std::string::npos && dot > 0)
    name.erase(dot);
  return name.empty() ? "Engine" : name;
}

int TEngineHost::UserOptionCount() const {
  if (!Process || !Process->Running())
    return 0;
  int count = 0;
  for (int i = 0; i < Process->OptionCount(); ++i)
    if (!IsManagedOption(Process->GetOption(i).Name))
      ++count;
  return count;
}

bool TEngineHost::Start() {
  if (Process && Process->Running())
    return true;
  // Clears a process that exists but no longer runs before a new one is made.
  Stop();
  const TEngineSetup setup = Setup();
  const std::string path = FindProgram(setup.EnginePath);
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
    Reporter.Status(setup.EnginePath.empty()
                        ? "No engine chosen yet (Engine > Engine settings)"
                        : "Engine program not found: " + ShortPath(setup.EnginePath) +
                              "  (Engine > Engine settings)",
                    true);
    return false;
  }
  std::string logFile;
  if (Settings.LogUci && !OwnFile.empty())
    logFile = std::filesystem::path(OwnFile).replace_extension().string() + "_uci.log";
  Process = std::make_unique<TEngine>(logFile);
  if (StreamFactory)
    Process->SetStreamFactory(StreamFactory);
  if (!Process->Start(path))
    return FailStart("Cannot start " + ShortPath(setup.EnginePath));
  if (!Process->WaitUciOk(UciOkTimeoutMs))
    return FailStart("The program did not answer as a UCI engine: " + ShortPath(setup.EnginePath));
  RememberVariants();
  if (Process->HasOption("Hash"))
    Process->SetOption("Hash", std::to_string(setup.Hash));
  if (Process->HasOption("Threads"))
    Process->SetOption("Threads", std::to_string(setup.Threads));
  // -1 matches neither wanted value, so SyncPonder always sends Ponder after a start.
  PonderSent = -1;
  SyncPonder();
  if (Process->HasOption("MultiPV"))
    Process->SetOption("MultiPV", "1");
  ApplySavedOptions();
  // The pool's own options go last: they are meant for its games only.
  TEngineSetup managedOnly = setup;
  // The copy lacks the move overhead and the pool's options, so the changes from it to setup carry
  // just those, after the saved options.
  managedOnly.MoveOverhead = -1;
  managedOnly.Options.clear();
  SetOptions(OptionChanges(managedOnly, setup, nullptr));
  Running = setup;
  if (!Process->WaitReady(ReadyTimeoutMs))
    return FailStart(Name() + " did not answer isready.");
  return true;
}

bool TEngineHost::FailStart(const std::string &message) {
  Stop();
  Reporter.Status(message, true);
  return false;
}

void TEngineHost::ApplySavedOptions() {
  if (IniFile.empty())
    return;
  for (const auto &[key, value] : LoadEngineOptions(IniFile, Process->Name())) {
    const int index = Process->FindOption(key);
    // Options the engine does not declare, and buttons, are skipped.
    if (index < 0 || Process->GetOption(index).Kind == otButton)
      continue;
    Process->SetOptionValue(index, value);
  }
}

void TEngineHost::SetOptions(const std::vector<std::pair<std::string, std::string>> &options) {
  for (const auto &[name, value] : options)
    if (Process->HasOption(name))
      Process->SetOption(name, value);
}

void TEngineHost::SyncPonder() {
  const bool ponder = Setup().Ponder;
  const int wanted = ponder ? 1 : 0;
  if (!Process || !Process->HasOption("Ponder") || PonderSent == wanted)
    return;
  Process->SetOption("Ponder", ponder ? "true" : "false");
  PonderSent = wanted;
}

void TEngineHost::Stop() {
  // The search driver hears of the loss before the process is stopped and released.
  Search.EngineGone();
  if (Process) {
    Process->Stop();
    Process.reset();
  }
}

void TEngineHost::Send(const std::string &line) {
  if (Process)
    Process->Send(line);
}

int64_t TEngineHost::NextDeadlineMs() const {
  return Process ? Process->NextDeadlineMs() : -1;
}

void TEngineHost::Restart(const std::string &reason) {
  if (Process)
    Process->Kill();
  Stop();
  // TakeRestart refuses once MaxRestarts fall in the window, and the engine is not started again.
  if (!Watch.TakeRestart(TickMs())) {
    GiveUp(reason + ": " + std::to_string(TEngineSupervisor::MaxRestarts) +
           " restarts in 10 minutes, no more");
    return;
  }
  if (!Start()) {
    GiveUp(reason + " and did not start again");
    return;
  }
  Reporter.Alert(reason + ": started again (" + std::to_string(Watch.RestartsInWindow()) + " of " +
                 std::to_string(TEngineSupervisor::MaxRestarts) + ")");
}

void TEngineHost::GiveUp(const std::string &why) {
  Stop();
  Reporter.Alert(why);
  for (const auto &game : Session.Games) {
    if (!game->IsPlaying() || !game->MyColor())
      continue;
    const std::string number = std::to_string(game->GameNo);
    // Wait leaves the game alone; otherwise a game with fewer than two plies is aborted and a
    // longer one resigned.
    if (Settings.WhenEngineFails == TEngineFailure::Wait) {
      Reporter.Alert("No engine: waiting in game " + number);
    } else if (game->Game.PlyCount < 2) {
      Session.SendCommand("abort", false);
      Reporter.Alert("No engine: game " + number + " aborted");
    } else {
      Session.SendCommand("resign", false);
      Reporter.Alert("No engine: game " + number + " resigned");
    }
  }
}

void TEngineHost::SetUpFor(const TPool *pool) {
  EnginePool = pool ? std::optional<TPool>(*pool) : std::nullopt;
  const TEngineSetup wanted = Setup();
  // Without a process only the pool is remembered, and the next Start uses it.
  if (!Process || wanted == Running)
    return;
  if (wanted.EnginePath != Running.EnginePath) {
    Reporter.Status("Pool " + (pool ? pool->Name : std::string("default")) + ": starting " +
                        ShortPath(wanted.EnginePath),
                    false);
    Stop();
    (void)Start();
    return;
  }
  // Options dropped from the setup go back to the engine's declared default, or to empty when the
  // engine does not declare the option.
  SetOptions(OptionChanges(Running, wanted, [this](const std::string &name) {
    const int index = Process->FindOption(name);
    return index < 0 ? std::string() : Process->GetOption(index).Default;
  }));
  Running = wanted;
}

void TEngineHost::RememberVariants() {
  TEngineVariants announced;
  const int variant = Process->FindOption("UCI_Variant");
  if (variant >= 0)
    announced.Variants = Process->GetOption(variant).Vars;
  announced.Chess960 = Process->HasOption("UCI_Chess960");
  Variants[Setup().EnginePath] = std::move(announced);
  // A fresh engine has been told no variant; it is taken as standard chess without Chess960, so
  // TellVariant sends any other.
  VariantSent = "chess";
  Chess960Sent = false;
}

std::string TEngineHost::Objection(const TGameKind &kind) {
  const std::vector<TPool> pools = PoolsInForce(Settings);
  const TPool *pool = FindPool(pools, kind);
  const std::string path = EngineSetupOf(Settings, pool).EnginePath;
  // An engine never started has not told its variants yet: between games it
  // is started now to ask.
  if (!Variants.count(path) && !Session.PlayingNow())
    SetUpFor(pool);
  const auto known = Variants.find(path);
  if (known == Variants.end())
    return "the engine " + ShortPath(path) + " has not told which variants it plays";
  return VariantObjection(kind.Type, known->second);
}

void TEngineHost::TellVariant(const TIcsGame &game) {
  const std::string variant(VariantName(game.Rules.Variant));
  // Sent only when the value changed and the engine declares the option.
  if (variant != VariantSent && Process->HasOption("UCI_Variant")) {
    Process->SetOption("UCI_Variant", variant);
    VariantSent = variant;
  }
  if (game.Rules.Chess960 != Chess960Sent && Process->HasOption("UCI_Chess960")) {
    Process->SetOption("UCI_Chess960", game.Rules.Chess960 ? "true" : "false");
    Chess960Sent = game.Rules.Chess960;
  }
}
