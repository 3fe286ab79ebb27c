// Starting, configuring and stopping the engine, and switching the bot on
// and off.

#include "base/programsearch.h"
#include "bot/bot.h"

#include <filesystem>
#include <system_error>

namespace {

// Reads the Linux link to the running program's file; empty when it cannot be read.
std::string OwnProgramFile() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

// Drive letters and backslashes count as absolute too, so "C:engine" is left as it is. The caller
// checks that path is not empty before path[0] is read.
bool IsAbsolute(const std::string &path) {
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive || path[0] == '/' || path[0] == '\\';
}

} // namespace

TIcsBot::TIcsBot(TIcsSession &session) : ProgramFile(OwnProgramFile()), Session(session) {}

TIcsBot::~TIcsBot() {
  Deactivate();
  // The search stops before the engine process goes, and the book closes last.
  StopEngine();
  Book.Close();
}

bool TIcsBot::Activate() {
  if (!StartEngine())
    return false;
  Active = true;
  Session.EnginePlays = true;
  SetComputer(true);
  StopAfterGames = false;
  Session.HoldResumes = false;
  Status(EngineName() + " plays your games", false);
  return true;
}

void TIcsBot::StopAfterThisGame() {
  StopAfterGames = true;
  Session.HoldResumes = true;
}

void TIcsBot::Deactivate() {
  StopSearch();
  Active = false;
  WasOnline = false;
  Session.EnginePlays = false;
  SetComputer(false);
}

void TIcsBot::SetComputer(bool on) {
  if (Session.Address.Host.find("://") != std::string::npos && Session.State == ssOnline)
    Session.SendCommand(on ? "set computer 1" : "set computer 0", false);
}

std::string TIcsBot::ResolvePath(const std::string &path) const {
  if (path.empty() || IsAbsolute(path))
    return path;
  // Relative to the running program's folder: with ProgramFile "/opt/x/app", "eng/sf" becomes
  // "/opt/x/eng/sf". An empty ProgramFile leaves the path relative.
  return (std::filesystem::path(ProgramFile).parent_path() / path).string();
}

TEngineSetup TIcsBot::Setup() const {
  return EngineSetupOf(Settings, EnginePool ? &*EnginePool : nullptr);
}

std::string TIcsBot::EngineProgram() const {
  return FindEngineProgram(Setup().EnginePath);
}

std::string TIcsBot::FindEngineProgram(const std::string &path) const {
  // Relative engine paths start from the settings file's folder, or from the program's folder when
  // there is no settings file.
  const std::string &settingsFile = IniPath.empty() ? ProgramFile : IniPath;
  return ResolveProgramPath(path, std::filesystem::path(settingsFile).parent_path().string());
}

std::string TIcsBot::EngineName() const {
  if (EngineProcess)
    return EngineProcess->Name();
  std::string name = Setup().EnginePath;
  // "/usr/games/sf.exe" gives "sf"; dot > 0 keeps a name such as ".engine" whole, and an empty
  // result becomes "Engine".
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos)
    name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0)
    name.erase(dot);
  return name.empty() ? "Engine" : name;
}

int TIcsBot::UserOptionCount() const {
  if (!EngineProcess || !EngineProcess->Running())
    return 0;
  int count = 0;
  // Managed options are left out of the count.
  for (int i = 0; i < EngineProcess->OptionCount(); ++i)
    if (!IsManagedOption(EngineProcess->GetOption(i).Name))
      ++count;
  return count;
}

bool TIcsBot::StartEngine() {
  if (EngineProcess && EngineProcess->Running())
    return true;
  // A process that has ended is removed before a new one starts.
  StopEngine();
  const TEngineSetup setup = Setup();
  const std::string path = FindEngineProgram(setup.EnginePath);
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
    Status(setup.EnginePath.empty() ? "No engine chosen yet (Engine > Engine settings)"
                                    : "Engine program not found: " + ShortPath(setup.EnginePath) +
                                          "  (Engine > Engine settings)",
           true);
    return false;
  }
  std::string logFile;
  if (Settings.LogUci && !ProgramFile.empty())
    logFile = std::filesystem::path(ProgramFile).replace_extension().string() + "_uci.log";
  EngineProcess = std::make_unique<TEngine>(logFile);
  if (EngineStreamFactory)
    EngineProcess->SetStreamFactory(EngineStreamFactory);
  if (!EngineProcess->Start(path))
    return FailStart("Cannot start " + ShortPath(setup.EnginePath));
  if (!EngineProcess->WaitUciOk(UciOkTimeoutMs))
    return FailStart("The program did not answer as a UCI engine: " + ShortPath(setup.EnginePath));
  RememberEngineVariants();
  if (EngineProcess->HasOption("Hash"))
    EngineProcess->SetOption("Hash", std::to_string(setup.Hash));
  if (EngineProcess->HasOption("Threads"))
    EngineProcess->SetOption("Threads", std::to_string(setup.Threads));
  // -1 matches neither wanted value, so SyncPonder always sends Ponder to a new engine.
  PonderSent = -1;
  SyncPonder();
  if (EngineProcess->HasOption("MultiPV"))
    EngineProcess->SetOption("MultiPV", "1");
  // Saved options come after the fixed ones, so a saved Hash or Threads replaces the setup's
  // value.
  ApplySavedOptions();
  // The pool's own options go last: they are meant for its games only.
  TEngineSetup managedOnly = setup;
  managedOnly.MoveOverhead = -1;
  managedOnly.Options.clear();
  SetOptions(OptionChanges(managedOnly, setup, nullptr));
  // Running keeps the setup just applied.
  Running = setup;
  // isready goes out only after every option, so a ready engine has them all.
  if (!EngineProcess->WaitReady(ReadyTimeoutMs))
    return FailStart(EngineName() + " did not answer isready.");
  ThinkGame = PonderGame = nullptr;
  StopsPending = 0;
  NewGameId = -1;
  return true;
}

bool TIcsBot::FailStart(const std::string &message) {
  // The engine is removed, so the next StartEngine, for example from a challenge, starts afresh.
  StopEngine();
  Status(message, true);
  return false;
}

void TIcsBot::ApplySavedOptions() {
  if (IniPath.empty())
    return;
  for (const auto &[key, value] : LoadEngineOptions(IniPath, EngineProcess->Name())) {
    const int index = EngineProcess->FindOption(key);
    // Saved options the engine no longer has, and buttons, are skipped.
    if (index < 0 || EngineProcess->GetOption(index).Kind == otButton)
      continue;
    EngineProcess->SetOptionValue(index, value);
  }
}

void TIcsBot::SetOptions(const std::vector<std::pair<std::string, std::string>> &options) {
  for (const auto &[name, value] : options)
    if (EngineProcess->HasOption(name))
      EngineProcess->SetOption(name, value);
}

void TIcsBot::SyncPonder() {
  const bool ponder = Setup().Ponder;
  const int wanted = ponder ? 1 : 0;
  // PonderSent keeps the last value sent, so an unchanged setting is not sent again.
  if (!EngineProcess || !EngineProcess->HasOption("Ponder") || PonderSent == wanted)
    return;
  EngineProcess->SetOption("Ponder", ponder ? "true" : "false");
  PonderSent = wanted;
}

void TIcsBot::StopEngine() {
  // The search's game pointers are cleared before the process goes, so no search state outlives
  // the engine.
  ThinkGame = PonderGame = nullptr;
  StopsPending = 0;
  Supervisor.SearchEnded();
  if (EngineProcess) {
    EngineProcess->Stop();
    EngineProcess.reset();
  }
}

void TIcsBot::Send(const std::string &line) {
  if (EngineProcess)
    EngineProcess->Send(line);
}

void TIcsBot::Status(const std::string &text, bool alert) {
  ShowAnalysis();
  if (OnStatus)
    OnStatus(text, alert);
}

void TIcsBot::Output(const std::string &text, const std::string &score) {
  ShowAnalysis();
  if (OnOutput)
    OnOutput(text, score);
}
