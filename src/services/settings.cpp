/*
 * Reads and writes the program's settings records in an INI file through the shared ini helpers.
 * Loading starts from default records, writes first-start server values when the "Server" section
 * is missing, then fills each record from its section, with a fallback for every key. Saving
 * reloads the file and sets only its own keys, so keys written by other operations, such as the
 * server list and engine options, survive. Window geometry and recent console commands have their
 * own load and save pair.
 */
#include "services/settings.h"

#include "base/programsearch.h"
#include "base/text.h"
#include "services/addressini.h"
#include "services/inifile.h"
#include "services/inivalues.h"
#include "services/round.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace {

constexpr const char *Server = "Server";
constexpr const char *Board = "Board";
constexpr const char *Engine = "Engine";
constexpr const char *Console = "Console";
constexpr const char *Window = "Window";
// Newest first; their count caps RecentCommands at three.
constexpr const char *RecentKeys[] = {"Recent1", "Recent2", "Recent3"};

// Out-of-range values move to the nearest bound rather than to the fallback: a Font of 5 reads as
// 1.
int32_t ReadClamped(const TIniDoc &doc, const char *section, const char *key, int32_t fallback,
                    int32_t low, int32_t high) {
  return std::clamp(ReadInteger(doc, section, key, fallback), low, high);
}

// Uses built-in entry 1 and a login made of a fixed word plus four random digits from 1000 to
// 9999.
void WriteFirstStart(TIniDoc &doc, TRandom &random) {
  const TServerEntry &fics = BuiltInServers()[1];
  doc.Set(Server, "Name", fics.Name);
  doc.Set(Server, "Host", fics.Address.Host);
  WriteInteger(doc, Server, "Port", fics.Address.Port);
  WriteCoded(doc, Server, "Timeseal", fics.Address.Timeseal);
  doc.Set(Server, "Login", "OstrelUser" + std::to_string(random.Range(1000, 9999)));
}

void ReadServer(const TIniDoc &doc, TServerSettings &server) {
  // Without a host, built-in entry 2's host and port 443 are used, matching the TServerSettings
  // default port.
  server.Address = ReadServerAddress(doc, Server, BuiltInServers()[2].Address.Host, 443);
  const TServerAddress &address = server.Address;
  server.LogPath = doc.Get(Server, "Log");
  server.EngineAccount = ReadBool(doc, Server, "EngineAccount", false);
  server.ServerName = doc.Get(Server, "Name");
  // Without a stored name the host serves as the name, except that built-in entry 0's host,
  // compared case-insensitively, takes that entry's name.
  if (server.ServerName.empty())
    server.ServerName = SameTextAscii(address.Host, BuiltInServers()[0].Address.Host)
                            ? BuiltInServers()[0].Name
                            : address.Host;
}

void ReadBoard(const TIniDoc &doc, TBoardSettings &board) {
  board.ShowCoordinates = ReadBool(doc, Board, "Coordinates", true);
  board.ShowLegalMoves = ReadBool(doc, Board, "LegalMoves", true);
  board.ShowLastMove = ReadBool(doc, Board, "LastMove", true);
  board.ShowFrame = ReadBool(doc, Board, "Frame", false);
  board.ShowFigurines = ReadBool(doc, Board, "Figurines", true);
  board.ShowEngineNotes = ReadBool(doc, Board, "EngineNotes", false);
  board.ShowFen = ReadBool(doc, Board, "FEN", true);
  board.SoundOn = ReadBool(doc, Board, "Sound", false);
  board.FontFamily = ReadClamped(doc, Board, "Font", 0, 0, 1);
  board.ColorScheme =
      ReadCoded(doc, Board, "Colors", TColorScheme::Wood, TColorScheme::GreenAndCream);
  board.GameSounds =
      ReadCoded(doc, Board, "GameSounds", TGameSounds::SelectedTab, TGameSounds::Off);
  board.ChatTimes = ReadBool(doc, Board, "ChatTimes", true);
  board.NotifyTells = ReadBool(doc, Board, "NotifyTells", true);
  board.NotifyChallenges = ReadBool(doc, Board, "NotifyChallenges", true);
  board.NotifyGameStart = ReadBool(doc, Board, "NotifyGameStart", true);
  board.NotifyGameEnd = ReadBool(doc, Board, "NotifyGameEnd", true);
}

void ReadEngine(const TIniDoc &doc, TBotSettings &bot, std::string &pgnPath) {
  // A present but empty Path stays empty, meaning no engine chosen; only a missing key brings in
  // the default engine.
  bot.EnginePath = doc.HasKey(Engine, "Path") ? doc.Get(Engine, "Path") : DefaultEnginePath();
  bot.Hash = ReadInteger(doc, Engine, "Hash", 256);
  bot.Threads = ReadInteger(doc, Engine, "Threads", 1);
  bot.LogUci = ReadBool(doc, Engine, "LogUci", false);
  bot.BookPath = doc.Get(Engine, "Book");
  bot.Kibitz = ReadCoded(doc, Engine, "Kibitz", TKibitz::Kibitz, TKibitz::Kibitz);
  bot.AcceptRated = ReadBool(doc, Engine, "AcceptRated", true);
  bot.AcceptUnrated = ReadBool(doc, Engine, "AcceptUnrated", true);
  bot.Ponder = ReadBool(doc, Engine, "Ponder", false);
  bot.AfterGame = doc.Get(Engine, "AfterGame");
  bot.WhenEngineFails =
      ReadCoded(doc, Engine, "WhenEngineFails", TEngineFailure::GiveUp, TEngineFailure::Wait);
  // 10080 minutes is seven days.
  bot.DrainMinutes = ReadClamped(doc, Engine, "DrainMinutes", 30, 0, 10080);
  pgnPath = doc.Get(Engine, "PGN", "ostrel_ics.pgn");
  bot.Block = ReadHandles(doc.Get(Engine, "Block"));
  bot.Allow = ReadHandles(doc.Get(Engine, "Allow"));
  // Surrounding whitespace is dropped, so a blank formula counts as none.
  bot.Formula = std::string(Trim(doc.Get(Engine, "Formula")));
}

// Each section with the pool prefix is parsed on its own; a failure is recorded with its reason in
// PoolProblems and the remaining pools still load.
void ReadPools(const TIniDoc &doc, const std::string &settingsFolder, TBotSettings &bot) {
  for (const std::string &section : doc.Sections()) {
    if (section.compare(0, std::string_view(PoolSectionPrefix).size(), PoolSectionPrefix) != 0)
      continue;
    const std::string name = section.substr(std::string_view(PoolSectionPrefix).size());
    std::string problem;
    if (std::optional<TPool> pool = ParsePool(name, doc.Pairs(section), settingsFolder, problem))
      bot.Pools.push_back(std::move(*pool));
    else
      bot.PoolProblems.push_back("[" + section + "] " + problem + ": the pool is left out");
  }
}

// Rewrites the pool sections only when the pools changed: hand-made
// comments stay, and a malformed section is left for its author to mend.
void WritePools(TIniDoc &doc, const std::string &settingsFolder, const std::vector<TPool> &pools) {
  TBotSettings inFile;
  // Parses the file's pools the same way loading does, so equal pools leave the file untouched.
  ReadPools(doc, settingsFolder, inFile);
  if (inFile.Pools == pools)
    return;
  for (const TPool &pool : inFile.Pools)
    doc.EraseSection(PoolSection(pool.Name));
  for (const TPool &pool : pools) {
    const std::string section = PoolSection(pool.Name);
    // Clears any same-named section, a malformed one included, so old keys do not mix with the
    // new.
    doc.EraseSection(section);
    for (const auto &[key, value] : PoolKeys(pool))
      doc.Set(section, key, value);
    // When PoolKeys yields no keys the section would not exist; an empty Types key keeps the pool
    // in the file.
    if (!doc.HasSection(section))
      doc.Set(section, "Types", "");
  }
}

// Writes the key when it has a value or had one.
void WriteOptional(TIniDoc &doc, const char *section, const char *key, const std::string &value) {
  // A cleared value overwrites the old one, while a file that never had the key does not gain an
  // empty one.
  if (!value.empty() || doc.HasKey(section, key))
    doc.Set(section, key, value);
}

} // namespace

std::vector<std::string> ReadHandles(std::string_view text) {
  std::vector<std::string> handles;
  for (const std::string &word : SplitWords(text, ", \t"))
    handles.push_back(LowerAscii(word));
  return handles;
}

std::string JoinHandles(const std::vector<std::string> &handles) {
  std::string text;
  for (const std::string &handle : handles)
    text += (text.empty() ? "" : ",") + handle;
  return text;
}

const std::vector<TServerEntry> &BuiltInServers() {
  // The order is fixed because other code reads entries by index 0, 1 and 2, and ListKnown counts
  // them in this order.
  static const std::vector<TServerEntry> servers = {
      {"Harrowgate", {"chess.unix-ag.uni-kl.de", 5000, TTimeseal::V1, "", ""}, false},
      {"FICS", {"freechess.org", 5000, TTimeseal::V2, "", ""}, false},
      {"Brenvik", {"https://brenvik.org", 443, TTimeseal::None, "", ""}, false},
  };
  return servers;
}

std::string DefaultEnginePath() {
  // Gives the bare name rather than the resolved path.
  return ResolveProgramPath("stockfish", "").empty() ? "" : "stockfish";
}

int32_t ScaledSize(int32_t designPixels, int32_t pixelsPerInch) {
  // From the 96-pixels-per-inch design base, with halves rounded away from zero: 80 at 120 gives
  // 100, and 6 at 120 gives 7.5, which becomes 8.
  return static_cast<int32_t>(std::lround(static_cast<double>(designPixels) * pixelsPerInch / 96));
}

bool LoadSettings(const std::string &path, TSettings &settings, std::string *error,
                  TRandom *random) {
  // Resets first, so nothing from an earlier load remains when a key is missing.
  settings = TSettings{};
  TIniDoc doc;
  bool ok = LoadIniFile(path, doc, error);
  // An unreadable file is not a first start: writing defaults would replace it.
  if (ok && !doc.HasSection(Server)) {
    WriteFirstStart(doc, random ? *random : TRandom::Process());
    // If this save fails, reading still goes on from the in-memory first-start values, so settings
    // is usable while false is returned.
    ok = SaveIniFile(path, doc, error);
  }
  ReadServer(doc, settings.Server);
  ReadBoard(doc, settings.Board);
  ReadEngine(doc, settings.Bot, settings.PgnPath);
  ReadPools(doc, std::filesystem::path(path).parent_path().string(), settings.Bot);
  for (const char *key : RecentKeys) {
    std::string command = doc.Get(Console, key);
    // Empty keys are skipped, so gaps do not become empty commands.
    if (!command.empty())
      settings.RecentCommands.push_back(std::move(command));
  }
  return ok;
}

bool SaveSettings(const std::string &path, const TSettings &settings, std::string *error) {
  TIniDoc doc;
  // An unreadable file fails the save instead of being replaced by these keys alone.
  if (!LoadIniFile(path, doc, error))
    return false;
  const TServerSettings &server = settings.Server;
  // Only the current-server keys are written; entry sections and ListKnown belong to the server
  // list functions.
  WriteServerAddress(doc, Server, server.Address);
  doc.Set(Server, "Log", server.LogPath);
  WriteBool(doc, Server, "EngineAccount", server.EngineAccount);
  doc.Set(Server, "Name", server.ServerName);

  const TBoardSettings &board = settings.Board;
  WriteBool(doc, Board, "Coordinates", board.ShowCoordinates);
  WriteBool(doc, Board, "LegalMoves", board.ShowLegalMoves);
  WriteBool(doc, Board, "LastMove", board.ShowLastMove);
  WriteBool(doc, Board, "Frame", board.ShowFrame);
  WriteBool(doc, Board, "Figurines", board.ShowFigurines);
  WriteBool(doc, Board, "EngineNotes", board.ShowEngineNotes);
  WriteBool(doc, Board, "FEN", board.ShowFen);
  WriteBool(doc, Board, "Sound", board.SoundOn);
  WriteInteger(doc, Board, "Font", board.FontFamily);
  WriteCoded(doc, Board, "Colors", board.ColorScheme);
  WriteCoded(doc, Board, "GameSounds", board.GameSounds);
  WriteBool(doc, Board, "ChatTimes", board.ChatTimes);
  WriteBool(doc, Board, "NotifyTells", board.NotifyTells);
  WriteBool(doc, Board, "NotifyChallenges", board.NotifyChallenges);
  WriteBool(doc, Board, "NotifyGameStart", board.NotifyGameStart);
  WriteBool(doc, Board, "NotifyGameEnd", board.NotifyGameEnd);

  const TBotSettings &bot = settings.Bot;
  doc.Set(Engine, "Path", bot.EnginePath);
  WriteInteger(doc, Engine, "Hash", bot.Hash);
  WriteInteger(doc, Engine, "Threads", bot.Threads);
  WriteBool(doc, Engine, "LogUci", bot.LogUci);
  doc.Set(Engine, "Book", bot.BookPath);
  WriteCoded(doc, Engine, "Kibitz", bot.Kibitz);
  WriteBool(doc, Engine, "AcceptRated", bot.AcceptRated);
  WriteBool(doc, Engine, "AcceptUnrated", bot.AcceptUnrated);
  WriteBool(doc, Engine, "Ponder", bot.Ponder);
  doc.Set(Engine, "AfterGame", bot.AfterGame);
  WriteCoded(doc, Engine, "WhenEngineFails", bot.WhenEngineFails);
  WriteInteger(doc, Engine, "DrainMinutes", bot.DrainMinutes);
  doc.Set(Engine, "PGN", settings.PgnPath);
  WriteOptional(doc, Engine, "Block", JoinHandles(bot.Block));
  WriteOptional(doc, Engine, "Allow", JoinHandles(bot.Allow));
  WriteOptional(doc, Engine, "Formula", bot.Formula);
  // Pool sections are rewritten only when they differ from what the file holds.
  WritePools(doc, std::filesystem::path(path).parent_path().string(), bot.Pools);
  return SaveIniFile(path, doc, error);
}

bool LoadWindowSettings(const std::string &path, TWindowSettings &window, int32_t pixelsPerInch,
                        std::string *error) {
  window = TWindowSettings{};
  TIniDoc doc;
  const bool ok = LoadIniFile(path, doc, error);
  // The fallbacks equal TWindowSettings's defaults, so a missing or unreadable file gives the
  // default window.
  window.Width = ReadInteger(doc, Window, "Width", 1230);
  window.Height = ReadInteger(doc, Window, "Height", 716);
  // The position counts as known only when Left is stored; Top alone does not.
  window.HasPosition = doc.HasKey(Window, "Left");
  window.Left = ReadInteger(doc, Window, "Left", 0);
  window.Top = ReadInteger(doc, Window, "Top", 0);

  const double boardShare = ReadShare(doc, Window, "Split", "0", 0);
  // Shares below 0 or above 0.95 become 0, the automatic board size.
  window.BoardShare = boardShare < 0 || boardShare > 0.95 ? 0 : boardShare;
  // Rounded half-even to thousandths, then clamped to 150..850: 0.1234 gives 123, raised to 150,
  // so 0.15; 0.9 gives 0.85.
  const double thousandths =
      RoundHalfEven(ReadShare(doc, Window, "ConsoleShare", "0.503", 0.503) * 1000);
  window.ConsoleShare = std::clamp(thousandths, 150.0, 850.0) / 1000;

  // Stored heights below the scaled minimum are raised: at 192 pixels per inch the bottom pane is
  // at least 160 and the chat at least 120.
  window.BottomHeight =
      std::max(ReadInteger(doc, Window, "BottomHeight", 145), ScaledSize(80, pixelsPerInch));
  window.ChatHeight =
      std::max(ReadInteger(doc, Window, "ChatHeight", 152), ScaledSize(60, pixelsPerInch));
  window.Maximized = ReadBool(doc, Window, "Maximized", false);
  window.Layout = doc.Get(Window, "Splitters");
  return ok;
}

bool SaveWindowSettings(const std::string &path, const std::vector<std::string> &recentCommands,
                        const TWindowSettings &window, std::string *error) {
  TIniDoc doc;
  if (!LoadIniFile(path, doc, error))
    return false;
  // Keys past the list's end are deleted, so a shorter list leaves no old commands behind;
  // commands beyond the third are not stored.
  for (size_t n = 0; n < std::size(RecentKeys); ++n) {
    if (n < recentCommands.size())
      doc.Set(Console, RecentKeys[n], recentCommands[n]);
    else
      doc.Delete(Console, RecentKeys[n]);
  }
  WriteBool(doc, Window, "Maximized", window.Maximized);
  // A maximized or minimized window leaves the geometry of the last normal save in the file.
  if (!window.Maximized && !window.Minimized) {
    WriteInteger(doc, Window, "Left", window.Left);
    WriteInteger(doc, Window, "Top", window.Top);
    WriteInteger(doc, Window, "Width", window.Width);
    WriteInteger(doc, Window, "Height", window.Height);
  }
  // Four decimals for the board share and three for the console share, matching the thousandths
  // rounding on load.
  doc.Set(Window, "Split", FormatShare(window.BoardShare, 4));
  doc.Set(Window, "ConsoleShare", FormatShare(window.ConsoleShare, 3));
  WriteInteger(doc, Window, "BottomHeight", window.BottomHeight);
  WriteInteger(doc, Window, "ChatHeight", window.ChatHeight);
  WriteOptional(doc, Window, "Splitters", window.Layout);
  return SaveIniFile(path, doc, error);
}
