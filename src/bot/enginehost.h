#pragma once
// The engine program behind the engine player: found, started with the
// settings and saved options, set up again for each game's pool, told the
// game's variant, and replaced within the supervisor's budget when it fails
// during play, past which the account's games are resigned, aborted or left
// waiting.

#include "bot/botreporter.h"
#include "bot/challengerules.h"
#include "bot/enginesetup.h"
#include "bot/supervisor.h"
#include "engine/uciengine.h"
#include "ics/session.h"
#include "services/settings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TSearchDriver;

class TEngineHost {
public:
  static constexpr int64_t UciOkTimeoutMs = 10'000;
  static constexpr int64_t ReadyTimeoutMs = 15'000;

  // search is told whenever its engine goes.
  TEngineHost(TIcsSession &session, const TBotSettings &settings, TBotReporter &reporter,
              TSearchDriver &search);
  TEngineHost(const TEngineHost &) = delete;
  TEngineHost &operator=(const TEngineHost &) = delete;

  // Where the settings file and the program's own file are: saved options
  // are read from the one, relative book paths start from the other's folder
  // and the UCI log is named after it.
  void SetIniPath(const std::string &path) { IniFile = path; }
  void SetProgramFile(const std::string &path) { OwnFile = path; }
  const std::string &IniPath() const { return IniFile; }
  const std::string &ProgramFile() const { return OwnFile; }
  // Replaces the engine's child process (tests).
  void SetStreamFactory(TEngine::TStreamFactory factory) { StreamFactory = std::move(factory); }

  // True when an engine runs, started now or before.
  [[nodiscard]] bool Start();
  void Stop();
  // The engine failed while the bot plays: a new one within the budget,
  // else the "When the engine fails" choice for the account's games.
  void Restart(const std::string &reason);
  TEngine *Engine() const { return Process.get(); }
  void Send(const std::string &line);
  int64_t NextDeadlineMs() const;

  std::string Name() const;
  // The engine program's file: a bare name is looked up on PATH and in the
  // games folders, a relative path starts from the settings file's folder.
  // Empty when the setting is empty or the name is found nowhere.
  std::string Program() const;
  // The same lookup for an engine path not taken yet (the settings dialog's).
  std::string FindProgram(const std::string &path) const;
  // A relative path is taken from the program's folder.
  std::string ResolvePath(const std::string &path) const;
  // Options of the running engine that the user may set.
  int UserOptionCount() const;

  // The engine settings in force: the "Engine" settings under the pool the
  // engine was last set up for.
  TEngineSetup Setup() const;
  // The Ponder option as the settings want it.
  void SyncPonder();
  // A game of the account's begins: the engine set up for its pool.
  void SetUpFor(const TPool *pool);
  // Why the engine of the pool for this kind of game cannot play it; empty
  // when it can.
  std::string Objection(const TGameKind &kind);
  // Before a game's first search.
  void TellVariant(const TIcsGame &game);
  TEngineSupervisor &Supervisor() { return Watch; }
  const TEngineSupervisor &Supervisor() const { return Watch; }

private:
  bool FailStart(const std::string &message);
  void ApplySavedOptions();
  void SetOptions(const std::vector<std::pair<std::string, std::string>> &options);
  void RememberVariants();
  void GiveUp(const std::string &why);

  TIcsSession &Session;
  const TBotSettings &Settings;
  TBotReporter &Reporter;
  TSearchDriver &Search;
  std::string IniFile;
  std::string OwnFile;
  TEngine::TStreamFactory StreamFactory;
  std::unique_ptr<TEngine> Process;
  TEngineSupervisor Watch;
  int32_t PonderSent = -1;
  std::optional<TPool> EnginePool;                 // the pool the engine is set up for
  TEngineSetup Running;                            // what the running engine was given
  std::map<std::string, TEngineVariants> Variants; // by engine path
  std::string VariantSent = "chess";               // UCI_Variant and UCI_Chess960 as last set
  bool Chess960Sent = false;
};
