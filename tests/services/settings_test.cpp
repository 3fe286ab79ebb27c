/*
 * Tests the loading and saving of the program's INI settings file, each parameterised test running
 * once under the C locale and once under a German locale whose decimal separator is a comma. A
 * test writes text to Path, loads it through LoadSettings or LoadWindowSettings, and checks the
 * parsed fields: first-start defaults, clamped integers, booleans, shares, scaled pane heights and
 * the server-name fallback. The save tests check the exact key order, that saved settings load
 * back equal, that a hand-edited file keeps its unknown lines and CRLF line ends, and that a
 * directory standing at the path is neither replaced nor overwritten.
 */
#include "base/programsearch.h"
#include "services/inifile.h"
#include "services/settings.h"
#include "test_helpers.h"

#include <clocale>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Every test runs under the C locale and under a German one, whose decimal
// separator is a comma: the file must not notice.
class SettingsFile : public ::testing::TestWithParam<std::string> {
protected:
  // The locale is switched before any load. When it is missing, the test is skipped so that
  // machines without the German locale do not report a failure.
  void SetUp() override {
    if (!UseLocale(GetParam()))
      GTEST_SKIP() << "locale " << GetParam() << " is not available";
    if (GetParam() != "C") {
      // The comma is checked so that a locale which loads but still uses a point cannot make the
      // German run pass without testing anything.
      ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
  }
  // The C locale is restored so that the later, unparameterised tests do not run under German.
  void TearDown() override { UseLocale("C"); }

  TTempDir Dir;
  // Secrets is built from Dir's path, so it must be declared after Dir; members are initialised in
  // declaration order.
  TScopedSecretPlace Secrets{Dir.Path()};
  std::string Path = Dir.File("ostrel_ics.ini");

  // The random source is seeded with 1, so the guest login generated on a first start is the same
  // on every run. A failed load prints the error it reported.
  TSettings Load() {
    TSettings settings;
    TRandom random(1);
    std::string error;
    EXPECT_TRUE(LoadSettings(Path, settings, &error, &random)) << error;
    return settings;
  }
  // The 96 default is the unscaled case; PaneHeightsHaveScaledMinimums passes 144 to see the
  // minimums grow by half.
  TWindowSettings LoadWindow(int ppi = 96) {
    TWindowSettings window;
    EXPECT_TRUE(LoadWindowSettings(Path, window, ppi));
    return window;
  }
};

// Test names in gtest may hold only letters, digits and underscores, so "de_DE.UTF-8" is mapped to
// "German".
INSTANTIATE_TEST_SUITE_P(Locales, SettingsFile, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto &info) { return info.param == "C" ? "C" : "German"; });

// No file exists yet, so the load writes a [Server] section holding the FICS defaults and a guest
// login, but no Password key.
TEST_P(SettingsFile, FirstStartWritesFicsAndAGuestLogin) {
  const TSettings settings = Load();
  const TIniDoc doc = TIniDoc::Parse(ReadText(Path));
  EXPECT_EQ(doc.Sections(), std::vector<std::string>{"Server"});
  EXPECT_EQ(doc.Get("Server", "Name"), "FICS");
  EXPECT_EQ(doc.Get("Server", "Host"), "freechess.org");
  EXPECT_EQ(doc.Get("Server", "Port"), "5000");
  EXPECT_EQ(doc.Get("Server", "Timeseal"), "2");
  EXPECT_FALSE(doc.HasKey("Server", "Password"));
  const std::string login = doc.Get("Server", "Login");
  // The login is the 10 letters of "OstrelUser" plus four digits, 14 characters in all.
  ASSERT_EQ(login.size(), 14u);
  EXPECT_EQ(login.substr(0, 10), "OstrelUser");
  const int number = std::stoi(login.substr(10));
  EXPECT_TRUE(number >= 1000 && number <= 9999) << login;

  EXPECT_EQ(settings.Server.ServerName, "FICS");
  EXPECT_EQ(settings.Server.Address.Host, "freechess.org");
  EXPECT_EQ(settings.Server.Address.Port, 5000);
  EXPECT_EQ(settings.Server.Address.Timeseal, TTimeseal::V2);
  EXPECT_EQ(settings.Server.Address.Login, login);
  EXPECT_EQ(settings.Board, TBoardSettings{});
  TBotSettings bot;
  // The bot settings match their defaults except EnginePath, which depends on the programs found
  // on the machine.
  bot.EnginePath = DefaultEnginePath();
  EXPECT_EQ(settings.Bot, bot);
  EXPECT_EQ(settings.PgnPath, "ostrel_ics.pgn");

  // Later starts find the section and write nothing.
  const std::string written = ReadText(Path);
  // The second load finds the [Server] section, so the bytes on disk must not change.
  Load();
  EXPECT_EQ(ReadText(Path), written);
}

// PATH is pointed at a directory that holds only an executable script named stockfish, so the
// search finds nothing else on PATH.
TEST(EngineDefault, IsStockfishWhenTheSearchFindsItAndAChosenPathStays) {
  TTempDir dir;
  WriteText(dir.File("stockfish"), "#!/bin/sh\n");
  chmod(dir.File("stockfish").c_str(), 0700);
  const char *oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", dir.Path().c_str(), 1);
  EXPECT_EQ(DefaultEnginePath(), "stockfish");
  chmod(dir.File("stockfish").c_str(), 0600);
  // With the execute bit removed, the expected value comes from ResolveProgramPath itself. The
  // check therefore holds whether or not some other location supplies a stockfish.
  EXPECT_EQ(DefaultEnginePath(), ResolveProgramPath("stockfish", "").empty() ? "" : "stockfish")
      << "only an executable counts, then the games folders decide";
  // PATH is restored before the table, so the first case's DefaultEnginePath() sees the machine's
  // real search path.
  setenv("PATH", savedPath.c_str(), 1);

  struct TCase {
    std::string Text, EnginePath;
  };
  // A missing [Engine] section gives the default engine. An explicit empty Path stays empty
  // instead of being replaced by the default. A named engine is kept as written.
  const TCase cases[] = {
      {"[Server]\nHost=x\n", DefaultEnginePath()},
      {"[Server]\nHost=x\n[Engine]\nPath=\n", ""},
      {"[Server]\nHost=x\n[Engine]\nPath=crafty\n", "crafty"},
  };
  for (const TCase &c : cases) {
    WriteText(dir.File("s.ini"), c.Text);
    TSettings settings;
    ASSERT_TRUE(LoadSettings(dir.File("s.ini"), settings)) << c.Text;
    EXPECT_EQ(settings.Bot.EnginePath, c.EnginePath) << c.Text;
  }
}

TEST_P(SettingsFile, GuestLoginNumbersStayInRange) {
  // Each seed uses a fresh directory, so every load is a first start that draws a new login
  // number; all 200 must lie within 1000..9999.
  for (uint64_t seed = 0; seed < 200; ++seed) {
    TTempDir dir;
    TSettings settings;
    TRandom random(seed);
    ASSERT_TRUE(LoadSettings(dir.File("s.ini"), settings, nullptr, &random));
    const int number = std::stoi(settings.Server.Address.Login.substr(10));
    ASSERT_TRUE(number >= 1000 && number <= 9999) << settings.Server.Address.Login;
  }
}

TEST_P(SettingsFile, IntegersAreClampedOrFallBackToTheirDefaults) {
  struct TCase {
    const char *Section, *Key, *Stored;
    std::function<int(const TSettings &)> Field;
    int Expected;
  };
  const auto timeseal = [](const TSettings &s) { return int(s.Server.Address.Timeseal); };
  const auto kibitz = [](const TSettings &s) { return int(s.Bot.Kibitz); };
  const auto hash = [](const TSettings &s) { return s.Bot.Hash; };
  // Stored values above the upper limit are clamped to it (Timeseal 7 becomes 2, Kibitz 5 becomes
  // 2, Colors 9 becomes 2), and Font -3 is clamped up to 0. Text that fails to parse takes the
  // default from TSettings{}: "v2" gives 0 and "5000x" gives 443. Timeseal -1 also ends at 0. A
  // Hash above the int range falls back to 256, while " 4 " is read as 4, so surrounding blanks
  // are ignored.
  const TCase cases[] = {
      {"Server", "Timeseal", "7", timeseal, 2},
      {"Server", "Timeseal", "-1", timeseal, 0},
      {"Server", "Timeseal", "v2", timeseal, 0},
      {"Server", "Port", "5000x", [](const TSettings &s) { return s.Server.Address.Port; }, 443},
      {"Engine", "Kibitz", "5", kibitz, 2},
      {"Engine", "Kibitz", "1", kibitz, 1},
      {"Board", "Colors", "9", [](const TSettings &s) { return int(s.Board.ColorScheme); }, 2},
      {"Board", "Font", "-3", [](const TSettings &s) { return s.Board.FontFamily; }, 0},
      {"Engine", "Hash", "-5", hash, -5}, // checked by the engine player, not here
      {"Engine", "Hash", "99999999999", hash, 256},
      {"Engine", "Threads", " 4 ", [](const TSettings &s) { return s.Bot.Threads; }, 4},
  };
  for (const TCase &c : cases) {
    // For any other section an empty [Server] section is put first, because a file without one is
    // handled as a first start.
    const std::string server = std::string(c.Section) == "Server" ? "" : "[Server]\n";
    WriteText(Path, server + "[" + c.Section + "]\n" + c.Key + "=" + c.Stored + "\n");
    EXPECT_EQ(c.Field(Load()), c.Expected) << c.Key << "=" << c.Stored;
  }
}

TEST_P(SettingsFile, BooleansAreTrueExactlyWhenTheyBeginWithOne) {
  struct TBoolCase {
    const char *Key;
    const char *Stored; // nullptr: key absent
    bool Expected;
  };
  // A value is true exactly when its first character is '1', so "1x" is true and "yes" is false.
  // An empty value behaves like an absent key and gives the default: false for Sound.
  const TBoolCase sound[] = {{"Sound", "yes", false},
                             {"Sound", "1x", true},
                             {"Sound", "", false},
                             {"Sound", "0", false},
                             {"Sound", nullptr, false}};
  for (const TBoolCase &c : sound) {
    WriteText(Path, std::string("[Server]\n[Board]\n") +
                        (c.Stored ? c.Key + std::string("=") + c.Stored + "\n" : ""));
    EXPECT_EQ(Load().Board.SoundOn, c.Expected) << (c.Stored ? c.Stored : "(absent)");
  }
  // Coordinates defaults to true, so both the empty and the absent cases read true, and "10" is
  // true because it starts with '1'.
  const TBoolCase coordinates[] = {{"Coordinates", "", true},
                                   {"Coordinates", "no", false},
                                   {"Coordinates", "10", true},
                                   {"Coordinates", nullptr, true}};
  for (const TBoolCase &c : coordinates) {
    WriteText(Path, std::string("[Server]\n[Board]\n") +
                        (c.Stored ? c.Key + std::string("=") + c.Stored + "\n" : ""));
    EXPECT_EQ(Load().Board.ShowCoordinates, c.Expected) << (c.Stored ? c.Stored : "(absent)");
  }
}

TEST_P(SettingsFile, SharesParseWithAPointWhateverTheLocale) {
  struct TCase {
    const char *Key;
    const char *Stored; // nullptr: key absent
    double Expected;
  };
  // Split accepts values from 0 up to 0.95. Anything outside that range, non-numeric, NaN, empty
  // or written with a comma reads as 0. ConsoleShare is clamped to 0.150..0.850, so 1e308 gives
  // 0.850, and it is rounded to three decimals: 0.6666 gives 0.667. An unparseable or absent
  // ConsoleShare gives 0.503. "0,6" is rejected under both locales, so parsing does not follow the
  // locale.
  const TCase cases[] = {
      {"Split", "0.96", 0},
      {"Split", "0.95", 0.95},
      {"Split", "text", 0},
      {"Split", nullptr, 0},
      {"Split", "-0.1", 0},
      {"Split", "0,5", 0},
      {"Split", "nan", 0},
      {"Split", "", 0},
      {"ConsoleShare", "0.1", 0.150},
      {"ConsoleShare", "0.9", 0.850},
      {"ConsoleShare", "0.5004", 0.500},
      {"ConsoleShare", "text", 0.503},
      {"ConsoleShare", nullptr, 0.503},
      {"ConsoleShare", "0,6", 0.503},
      {"ConsoleShare", "1e308", 0.850},
      {"ConsoleShare", "0.6666", 0.667},
  };
  for (const TCase &c : cases) {
    WriteText(Path, std::string("[Window]\n") +
                        (c.Stored ? c.Key + std::string("=") + c.Stored + "\n" : ""));
    const TWindowSettings window = LoadWindow();
    const double value = std::string(c.Key) == "Split" ? window.BoardShare : window.ConsoleShare;
    EXPECT_DOUBLE_EQ(value, c.Expected) << c.Key << "=" << (c.Stored ? c.Stored : "(absent)");
  }
}

TEST_P(SettingsFile, PaneHeightsHaveScaledMinimums) {
  struct TCase {
    const char *Bottom, *Chat;
    int Ppi, ExpectedBottom, ExpectedChat;
  };
  // The minimums of 80 and 60 at 96 ppi scale to 120 and 90 at 144 ppi (× 1.5). Larger stored
  // values are kept, and unparseable ones give 145 and 152.
  const TCase cases[] = {
      {"10", "10", 96, 80, 60},
      {"10", "10", 144, 120, 90},
      {"200", "300", 144, 200, 300},
      {"x", "x", 96, 145, 152},
  };
  for (const TCase &c : cases) {
    WriteText(Path,
              std::string("[Window]\nBottomHeight=") + c.Bottom + "\nChatHeight=" + c.Chat + "\n");
    const TWindowSettings window = LoadWindow(c.Ppi);
    EXPECT_EQ(window.BottomHeight, c.ExpectedBottom);
    EXPECT_EQ(window.ChatHeight, c.ExpectedChat);
  }
  EXPECT_EQ(ScaledSize(1, 48), 1); // half a pixel rounds away from zero
  EXPECT_EQ(ScaledSize(-1, 48), -1);
}

TEST_P(SettingsFile, ServerNameFallsBackToTheHost) {
  struct TCase {
    std::string Lines, Expected;
  };
  // The host of the first built-in server is read from the list. Upper-casing it shows that
  // matching the host to a built-in name ignores case, and an empty Name counts as absent.
  const std::string harrowgate = BuiltInServers()[0].Address.Host;
  std::string shouted = harrowgate;
  for (char &ch : shouted)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const TCase cases[] = {
      {"Host=" + shouted + "\n", "Harrowgate"},
      {"Host=example.org\n", "example.org"},
      {"Host=example.org\nName=Mine\n", "Mine"},
      {"Host=" + harrowgate + "\nName=\n", "Harrowgate"},
  };
  for (const TCase &c : cases) {
    WriteText(Path, "[Server]\n" + c.Lines);
    EXPECT_EQ(Load().Server.ServerName, c.Expected) << c.Lines;
  }
}

// Builds settings that differ from the defaults, with a non-ASCII password and commands carrying
// leading and trailing blanks to test quoting and encoding. The board and bot values are
// positional, so their order must follow the field order of those structs.
TSettings Changed() {
  TSettings settings;
  settings.Server = {"My server",
                     {"ics.example.org", 5001, TTimeseal::V2, "handle", "pässwörd ♞ "},
                     "conn.log",
                     true};
  settings.Board = {
      false, false, false, true, false, true, false, true, 1, TColorScheme::Gray, TGameSounds::Off,
      false, true,  false, true, false};
  settings.Bot = {"/opt/stockfish",
                  64,
                  3,
                  true,
                  "book.bin",
                  TKibitz::Whisper,
                  false,
                  false,
                  true,
                  " say gg ",
                  TEngineFailure::Wait,
                  5,
                  {},
                  {},
                  {},
                  "No {minutes} {increment} here",
                  {},
                  {}};
  settings.PgnPath = "";
  return settings;
}

TEST_P(SettingsFile, SavedSettingsLoadBackEqual) {
  const TSettings settings = Changed();
  std::string error;
  ASSERT_TRUE(SaveSettings(Path, settings, &error)) << error;
  EXPECT_EQ(Load(), settings);
  const std::string text = ReadText(Path);
  // The password must come back through Load while the text on disk holds only the prefixed
  // "Password=dpapi:" form.
  EXPECT_EQ(text.find("pässwörd"), std::string::npos) << "the password was stored in the clear";
  EXPECT_NE(text.find("Password=dpapi:"), std::string::npos);
}

TEST_P(SettingsFile, SaveWritesEveryKeyInItsOrder) {
  ASSERT_TRUE(SaveSettings(Path, TSettings{}));
  // Default settings fix the section order, the key order within each section, one blank line
  // between sections and each default value, including PGN as the last [Engine] key.
  EXPECT_EQ(ReadText(Path), "[Server]\nHost=\nPort=443\nTimeseal=0\nLogin=\nPassword=\nLog=\n"
                            "EngineAccount=0\nName=\n\n"
                            "[Board]\nCoordinates=1\nLegalMoves=1\nLastMove=1\nFrame=0\n"
                            "Figurines=1\nEngineNotes=0\nFEN=1\nSound=0\nFont=0\nColors=1\n"
                            "GameSounds=1\nChatTimes=1\nNotifyTells=1\nNotifyChallenges=1\n"
                            "NotifyGameStart=1\nNotifyGameEnd=1\n\n"
                            "[Engine]\nPath=\nHash=256\nThreads=1\nLogUci=0\nBook=\n"
                            "Kibitz=2\nAcceptRated=1\nAcceptUnrated=1\nPonder=0\nAfterGame=\n"
                            "WhenEngineFails=0\nDrainMinutes=30\nPGN=ostrel_ics.pgn\n");
}

TEST_P(SettingsFile, HandEditedFileKeepsWhatTheProgramDoesNotKnow) {
  // The file mixes comments, unknown keys, a second server section, an unknown section and window
  // keys, all with CRLF line ends.
  const std::string original = "; my settings\r\n"
                               "[Server]\r\n"
                               "Host=old.example.org\r\n"
                               "Nickname=kept\r\n"
                               "ListKnown=3\r\n"
                               "\r\n"
                               "# servers below\r\n"
                               "[Server Home]\r\n"
                               "Host=home.lan\r\n"
                               "\r\n"
                               "[Plugins]\r\n"
                               "Theme=dark\r\n"
                               "[Window]\r\n"
                               "Left=10\r\n"
                               "Top=20\r\n"
                               "Width=800\r\n"
                               "Height=600\r\n";
  WriteText(Path, original);
  TWindowSettings window = LoadWindow();
  window.Maximized = true;
  ASSERT_TRUE(SaveSettings(Path, Changed()));
  // The recent commands go to the [Console] section, and the full Load below reports them as
  // RecentCommands.
  ASSERT_TRUE(SaveWindowSettings(Path, {"who", "finger me"}, window));

  const std::string text = ReadText(Path);
  // Maximized is written straight after the existing window keys, so the hand-written [Window]
  // lines are updated in place rather than rewritten elsewhere.
  for (const char *kept : {"; my settings\r\n", "Nickname=kept\r\n", "ListKnown=3\r\n",
                           "\r\n# servers below\r\n[Server Home]\r\nHost=home.lan\r\n\r\n",
                           "[Plugins]\r\nTheme=dark\r\n",
                           "Left=10\r\nTop=20\r\nWidth=800\r\n"
                           "Height=600\r\nMaximized=1\r\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << "\nin\n" << text;
  // A bare "\n\n" would mean a blank line was written with LF among CRLF lines.
  EXPECT_EQ(text.find("\n\n"), std::string::npos) << "line ends were mixed";
  TSettings expected = Changed();
  expected.RecentCommands = {"who", "finger me"};
  EXPECT_EQ(Load(), expected);
}

TEST_P(SettingsFile, WindowSaveWritesSharesWithAPointAndRecentCommands) {
  TWindowSettings window;
  window.HasPosition = true;
  window.Left = -1200;
  window.Top = 30;
  window.Width = 1000;
  window.Height = 700;
  window.BoardShare = 0.41234;
  window.ConsoleShare = 0.5;
  window.BottomHeight = 150;
  window.ChatHeight = 160;
  ASSERT_TRUE(SaveWindowSettings(Path, {"a", "b", "c"}, window));
  // The second save replaces the whole command list, so "c" disappears. " x " is quoted to keep
  // its blanks. Split is written with four decimals (0.41234 becomes 0.4123) and ConsoleShare with
  // three, using a point under either locale.
  ASSERT_TRUE(SaveWindowSettings(Path, {" x ", "y"}, window));
  EXPECT_EQ(ReadText(Path), "[Console]\nRecent1=\" x \"\nRecent2=y\n\n"
                            "[Window]\nMaximized=0\nLeft=-1200\nTop=30\nWidth=1000\nHeight=700\n"
                            "Split=0.4123\nConsoleShare=0.500\nBottomHeight=150\nChatHeight=160\n");
  const TWindowSettings loaded = LoadWindow();
  EXPECT_TRUE(loaded.HasPosition);
  EXPECT_EQ(loaded.Left, -1200);
  EXPECT_DOUBLE_EQ(loaded.BoardShare, 0.4123);
  EXPECT_EQ(Load().RecentCommands, (std::vector<std::string>{" x ", "y"}));

  window.Minimized = true;
  window.Left = 5;
  // While the window is minimised, its position is not saved, so Left stays at -1200. An empty
  // command list removes the Recent keys.
  ASSERT_TRUE(SaveWindowSettings(Path, {}, window));
  EXPECT_EQ(LoadWindow().Left, -1200) << "a minimised window moved the stored position";
  EXPECT_TRUE(Load().RecentCommands.empty());
}

TEST_P(SettingsFile, RecentCommandsSkipEmptyKeys) {
  WriteText(Path, "[Server]\n[Console]\nRecent1=\nRecent2=b\nRecent3=c\nRecent4=d\n");
  // The empty Recent1 is skipped, and d under Recent4 is not returned.
  EXPECT_EQ(Load().RecentCommands, (std::vector<std::string>{"b", "c"}));
}

TEST_P(SettingsFile, WindowWithoutStoredPositionIsCentred) {
  // Top alone does not count as a stored position, so the window gets the default 1230 × 716 size
  // and is not maximised.
  WriteText(Path, "[Window]\nTop=40\n");
  const TWindowSettings window = LoadWindow();
  EXPECT_FALSE(window.HasPosition);
  EXPECT_EQ(window.Width, 1230);
  EXPECT_EQ(window.Height, 716);
  EXPECT_FALSE(window.Maximized);
}

TEST(SettingsFileErrors, UnreadableFileIsNeitherReplacedNorOverwritten) {
  TTempDir dir;
  const std::string path = dir.File("ostrel_ics.ini");
  // A directory at the settings path makes the file unreadable.
  mkdir(path.c_str(), 0700);
  TSettings settings = Changed();
  std::string error;
  EXPECT_FALSE(LoadSettings(path, settings, &error));
  EXPECT_FALSE(error.empty());
  TBotSettings defaults;
  defaults.EnginePath = DefaultEnginePath();
  // Although the load failed, the bot settings that started as Changed() are reset to their
  // defaults.
  EXPECT_EQ(settings.Bot, defaults);
  EXPECT_FALSE(SaveSettings(path, Changed(), &error));
  EXPECT_FALSE(SaveWindowSettings(path, {}, TWindowSettings{}, &error));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

} // namespace
