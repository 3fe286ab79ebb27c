#pragma once
// The program's settings as plain records, and the operations that read and
// write them in the settings file. Every operation opens the file for its own
// duration and nothing is cached; the caller (the window) keeps the records.
// Passwords live in the records in plain text and reach the file only in
// their protected form.

#include "base/serveraddress.h"
#include "services/kibitz.h"
#include "services/pools.h"
#include "services/random.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One known server.
struct TServerEntry {
  std::string Name; // unique without regard to case
  TServerAddress Address;
  bool EngineAccount = false;

  bool operator==(const TServerEntry &) const = default;
};

// The built-in servers, in their fixed order: "Harrowgate", "FICS", "Brenvik".
const std::vector<TServerEntry> &BuiltInServers();
constexpr int BuiltInServerCount = 3;

// Section "Server": the current server, as the session and the window use it.
struct TServerSettings {
  std::string ServerName;
  TServerAddress Address = {"", 443, TTimeseal::None, "", ""};
  std::string LogPath; // connection log; empty: off
  bool EngineAccount = false;

  bool operator==(const TServerSettings &) const = default;
};

// The board's colours; the numbers are the settings file's.
enum class TColorScheme : int32_t { Gray = 0, Wood = 1, GreenAndCream = 2 };

// Which games' moves sound; the numbers are the settings file's.
enum class TGameSounds : int32_t { OwnGame = 0, SelectedTab = 1, Off = 2 };

// Section "Board".
struct TBoardSettings {
  bool ShowCoordinates = true;
  bool ShowLegalMoves = true;
  bool ShowLastMove = true;
  bool ShowFrame = false;
  bool ShowFigurines = true;
  bool ShowEngineNotes = false;
  bool ShowFen = true;
  bool SoundOn = false;
  int32_t FontFamily = 0; // 0..1
  TColorScheme ColorScheme = TColorScheme::Wood;
  TGameSounds GameSounds = TGameSounds::SelectedTab;
  bool ChatTimes = true; // the time of each line in the chat tabs
  // Desktop notifications while the window is in the background.
  bool NotifyTells = true; // tells and channel lines
  bool NotifyChallenges = true;
  bool NotifyGameStart = true;
  bool NotifyGameEnd = true;

  bool operator==(const TBoardSettings &) const = default;
};

// When the engine fails for good: give up the game (abort it before the
// second move, otherwise resign) or wait in it.
enum class TEngineFailure : int32_t { GiveUp = 0, Wait = 1 };

// Section "Engine" without "PGN": what the engine player is given.
struct TBotSettings {
  std::string EnginePath; // empty: none chosen yet
  int32_t Hash = 256;
  int32_t Threads = 1;
  bool LogUci = false;
  std::string BookPath;
  TKibitz Kibitz = TKibitz::Kibitz;
  bool AcceptRated = true;
  bool AcceptUnrated = true;
  bool Ponder = false;
  std::string AfterGame;
  TEngineFailure WhenEngineFails = TEngineFailure::GiveUp;
  // The longest a stop waits for the account's game to end.
  int32_t DrainMinutes = 30;
  // Handles in lower case; an empty allow list lets everyone not blocked play.
  std::vector<std::string> Block;
  std::vector<std::string> Allow;
  std::string Formula; // sent as "set formula" at login; empty: none
  // In file order; empty: the settings above form one pool for every game.
  std::vector<TPool> Pools;
  // One line per malformed pool, left out of Pools.
  std::vector<std::string> PoolProblems;

  bool operator==(const TBotSettings &) const = default;
};

struct TSettings {
  TServerSettings Server;
  TBoardSettings Board;
  TBotSettings Bot;
  std::string PgnPath = "ostrel_ics.pgn";
  std::vector<std::string> RecentCommands; // newest first, at most three

  bool operator==(const TSettings &) const = default;
};

// Section "Window". Loading fills every field but Minimized; saving reads them all.
struct TWindowSettings {
  int32_t Width = 1230;
  int32_t Height = 716;
  bool HasPosition = false; // "Left" is stored; otherwise the window is centred
  int32_t Left = 0;
  int32_t Top = 0;
  bool Maximized = false;
  bool Minimized = false;
  double BoardShare = 0; // 0: automatic, the largest board that fits
  double ConsoleShare = 0.503;
  int32_t BottomHeight = 145;
  int32_t ChatHeight = 152;
  // The window's splitters as it left them (opaque to the core); empty: none.
  std::string Layout;
};

// The engine a missing "Path" stands for: "stockfish" when it is installed
// (on PATH or in the games folders), else none.
std::string DefaultEnginePath();

// "Bob, carl" as {"bob", "carl"}: a list of handles, any case, by commas or blanks.
std::vector<std::string> ReadHandles(std::string_view text);
// The handles by commas, for the file.
std::string JoinHandles(const std::vector<std::string> &handles);

// A design size in pixels at the screen's pixels per inch, halves away from zero.
int32_t ScaledSize(int32_t designPixels, int32_t pixelsPerInch);

// Reads "Server", "Board", "Engine" and "Console"; a file without "Server" is
// a first start and gets the first-start server values written (random login
// from random, or from the process generator when null). settings always ends
// up usable; false (with the reason) when the file could not be read or the
// first-start values not written.
[[nodiscard]] bool LoadSettings(const std::string &path, TSettings &settings,
                                std::string *error = nullptr, TRandom *random = nullptr);
// Writes "Server" (but the server list keys), "Board" and "Engine".
[[nodiscard]] bool SaveSettings(const std::string &path, const TSettings &settings,
                                std::string *error = nullptr);

// Reads "Window"; the pane heights are raised to their scaled minimums.
[[nodiscard]] bool LoadWindowSettings(const std::string &path, TWindowSettings &window,
                                      int32_t pixelsPerInch = 96, std::string *error = nullptr);
// Writes "Console" (the recent commands) and "Window".
[[nodiscard]] bool SaveWindowSettings(const std::string &path,
                                      const std::vector<std::string> &recentCommands,
                                      const TWindowSettings &window, std::string *error = nullptr);

// The server list: the "Server " sections, the built-in entries not offered
// yet, and the current server with the values of "Server".
std::vector<TServerEntry> LoadServerList(const std::string &path, const TServerSettings &current,
                                         std::string *error = nullptr);
[[nodiscard]] bool SaveServerList(const std::string &path, const std::vector<TServerEntry> &list,
                                  std::string *error = nullptr);
// Index of the entry named name without regard to ASCII case; -1 if none.
int FindServer(const std::vector<TServerEntry> &list, const std::string &name);
// Stores a newly accepted password in the server's own section, when it has one.
[[nodiscard]] bool SaveServerPassword(const std::string &path, const std::string &serverName,
                                      const std::string &password, std::string *error = nullptr);

// After a login the server accepted: moves the password of the server's
// sections ("Server" and its own entry) that the key file seals into the
// keyring, each only when it is the accepted one and once the keyring holds
// it; nothing happens without a usable keyring. False (with the reason) when
// the file could not be read or written.
bool MovePasswordsToKeyring(const std::string &path, const std::string &serverName,
                            const std::string &acceptedPassword, std::string *error = nullptr);

// An engine's saved options.
std::string OptionsSection(const std::string &engineName);
// Options the engine player sets itself and never takes from the file.
bool IsManagedOption(const std::string &optionName);
// The saved options in file order, managed names left out.
std::vector<std::pair<std::string, std::string>> LoadEngineOptions(const std::string &path,
                                                                   const std::string &engineName);
// Writes the option, or deletes it when isDefault (the engine's default needs no entry).
[[nodiscard]] bool SaveEngineOption(const std::string &path, const std::string &engineName,
                                    const std::string &option, const std::string &value,
                                    bool isDefault, std::string *error = nullptr);
