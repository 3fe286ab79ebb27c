/*
 * Checks the rules that place the settings file, the game store and the demonstration server, and
 * the making of the settings folder. Two table tests feed fixed facts to the path choosers and
 * compare the chosen paths. The fixture tests build a throwaway tree under a fresh temporary
 * folder, touch files into it and ask the finders about them. Each table row carries a name that
 * is streamed into the failure message, so a failing row can be told apart.
 */
#include "program/demorun.h"
#include "program/fileplaces.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Each row gives the facts positionally and the expected path. Across the rows, an absolute config
// home replaces the home-relative config folder, and a relative config home or a relative home is
// treated as missing. With no usable home, the file lands beside the program under its own name
// with an .ini suffix.
TEST(SettingsPlace, FollowsHowTheProgramWasInstalled) {
  struct TCase {
    const char *Name;
    TPlaceFacts Facts;
    std::string Expected;
  };
  const TCase cases[] = {
      {"build folder",
       {"/w/build/src/program/ostrel_ics", false, true, "", "/home/ann", ""},
       "/w/build/src/program/ostrel_ics.ini"},
      {"installed tree",
       {"/usr/bin/ostrel_ics", true, false, "", "/home/ann", ""},
       "/home/ann/.config/ostrel-ics/ostrel_ics.ini"},
      {"installed tree the user can write to",
       {"/home/ann/.local/bin/ostrel_ics", true, true, "", "/home/ann", ""},
       "/home/ann/.config/ostrel-ics/ostrel_ics.ini"},
      {"copied into a folder the user cannot write to",
       {"/opt/chess/ostrel_ics", false, false, "", "/home/ann", ""},
       "/home/ann/.config/ostrel-ics/ostrel_ics.ini"},
      {"XDG_CONFIG_HOME wins over HOME",
       {"/usr/bin/ostrel_ics", true, false, "/data/conf", "/home/ann", ""},
       "/data/conf/ostrel-ics/ostrel_ics.ini"},
      {"a relative XDG_CONFIG_HOME is ignored",
       {"/usr/bin/ostrel_ics", true, false, "conf", "/home/ann", ""},
       "/home/ann/.config/ostrel-ics/ostrel_ics.ini"},
      {"no home at all: beside the program",
       {"/usr/bin/ostrel_ics", true, false, "", "", ""},
       "/usr/bin/ostrel_ics.ini"},
      {"a relative home is no home",
       {"/usr/bin/ostrel_ics", true, false, "", "ann", ""},
       "/usr/bin/ostrel_ics.ini"},
  };
  // EXPECT rather than ASSERT, so every row is still checked after one of them fails.
  for (const TCase &c : cases)
    EXPECT_EQ(ChooseIniPath(c.Facts), c.Expected) << c.Name;
}

// The store path depends on both the facts and the settings path already chosen. The rows expect
// games.sqlite beside a settings file that is not in the config folder. Otherwise it goes under
// the data home, where an absolute data home replaces the default under the home's .local/share
// folder.
TEST(StorePlace, BesideAnyOtherSettingsFileElseInTheDataFolder) {
  const TPlaceFacts build{"/w/build/src/program/ostrel_ics", false, true, "", "/home/ann", ""};
  const TPlaceFacts installed{"/usr/bin/ostrel_ics", true, false, "", "/home/ann", ""};
  // These are copies of the installed facts that differ only in the data home, so those rows
  // isolate its effect.
  TPlaceFacts dataHome = installed;
  dataHome.DataHome = "/data/share";
  TPlaceFacts relativeData = installed;
  relativeData.DataHome = "share";
  const struct {
    const char *Name;
    TPlaceFacts Facts;
    std::string Ini;
    std::string Expected;
  } cases[] = {
      {"build folder", build, "/w/build/src/program/ostrel_ics.ini",
       "/w/build/src/program/games.sqlite"},
      {"installed", installed, "/home/ann/.config/ostrel-ics/ostrel_ics.ini",
       "/home/ann/.local/share/ostrel-ics/games.sqlite"},
      {"XDG_DATA_HOME", dataHome, "/home/ann/.config/ostrel-ics/ostrel_ics.ini",
       "/data/share/ostrel-ics/games.sqlite"},
      {"a relative XDG_DATA_HOME is ignored", relativeData,
       "/home/ann/.config/ostrel-ics/ostrel_ics.ini",
       "/home/ann/.local/share/ostrel-ics/games.sqlite"},
      {"--ini elsewhere", installed, "/srv/bot/bot.ini", "/srv/bot/games.sqlite"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ChooseStorePath(c.Facts, c.Ini), c.Expected) << c.Name;
}

// Gives each test its own empty folder; TearDown removes it together with everything the test
// touched.
class InstallTree : public ::testing::Test {
protected:
  fs::path Root;
  void SetUp() override {
    // mkdtemp needs a writable template ending in six X characters and replaces them in place,
    // which is why the string's own buffer is passed and then read back as the root.
    std::string pattern = (fs::temp_directory_path() / "ostrel-places-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Root = pattern;
  }
  void TearDown() override { fs::remove_all(Root); }
  // Makes any missing parent folders first, since the stream alone cannot open a file in a folder
  // that does not exist.
  void Touch(const fs::path &file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x\n";
  }
};

// Only the prefix tree has the desktop entry as a regular file in share/applications beside its
// bin folder. The build tree has none, the other tree has a differently named entry, and the last
// tree has a folder with the right name. So the three false results show that both the entry's
// name and its file type are checked.
TEST_F(InstallTree, IsRecognisedByTheDesktopEntryBesideTheProgramFolder) {
  // DesktopId comes from the header under test, so the entry's name follows it rather than being
  // spelled here.
  const std::string desktop = std::string(DesktopId) + ".desktop";
  Touch(Root / "prefix/bin/ostrel_ics");
  Touch(Root / "prefix/share/applications" / desktop);
  Touch(Root / "build/src/program/ostrel_ics");
  Touch(Root / "other/bin/ostrel_ics");
  Touch(Root / "other/share/applications/some.other.App.desktop");
  Touch(Root / "folder/bin/ostrel_ics");
  fs::create_directories(Root / "folder/share/applications" / desktop); // a folder, not the file

  EXPECT_TRUE(InInstalledTree((Root / "prefix/bin/ostrel_ics").string()));
  EXPECT_FALSE(InInstalledTree((Root / "build/src/program/ostrel_ics").string()));
  EXPECT_FALSE(InInstalledTree((Root / "other/bin/ostrel_ics").string()));
  EXPECT_FALSE(InInstalledTree((Root / "folder/bin/ostrel_ics").string()));
}

TEST_F(InstallTree, TheDemonstrationServerIsFoundWhereItIsInstalledOrBuilt) {
  struct TCase {
    const char *Program, *Server; // the server's file, or empty when none is made
    bool Executable;
    const char *Found;
  };
  // The rows cover a libexec folder under an installed prefix, a sibling demo folder in a build
  // tree, a server beside the program, a server that is present but not executable, and no server
  // at all. The last two rows expect an empty result.
  const TCase cases[] = {
      {"usr/bin/ostrel_ics", "usr/libexec/ostrel-ics/ostrel_demo_server", true,
       "usr/libexec/ostrel-ics/ostrel_demo_server"},
      {"build/src/program/ostrel_ics", "build/src/demo/ostrel_demo_server", true,
       "build/src/demo/ostrel_demo_server"},
      {"opt/chess/ostrel_ics", "opt/chess/ostrel_demo_server", true,
       "opt/chess/ostrel_demo_server"},
      {"plain/bin/ostrel_ics", "plain/libexec/ostrel-ics/ostrel_demo_server", false, ""},
      {"lonely/bin/ostrel_ics", "", true, ""},
  };
  // All rows share one Root, so each row uses its own top folder to keep files from earlier rows
  // out of the search.
  for (const TCase &c : cases) {
    Touch(Root / c.Program);
    if (*c.Server) {
      Touch(Root / c.Server);
      // owner_all includes the execute bit. The other branch leaves only read and write, and the
      // row with that branch expects nothing to be found.
      fs::permissions(Root / c.Server, c.Executable
                                           ? fs::perms::owner_all
                                           : fs::perms::owner_read | fs::perms::owner_write);
    }
    const std::string found = FindDemoServer((Root / c.Program).string());
    // An empty Found means no server, and it is compared with an empty string rather than with a
    // path under Root.
    EXPECT_EQ(found, *c.Found ? (Root / c.Found).string() : "") << c.Program;
  }
}

// The folder made for the settings file must have exactly owner read, write and execute. Masking
// with perms::all drops sticky and set-id bits before the comparison.
TEST_F(InstallTree, TheSettingsFolderIsMadePrivateAndAFileInTheWayIsReported) {
  const fs::path ini = Root / "conf/ostrel-ics/ostrel_ics.ini";
  std::string error;
  ASSERT_TRUE(MakeSettingsFolder(ini.string(), error)) << error;
  EXPECT_EQ(fs::status(ini.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  // The same error string is reused for each call and is only read when a call fails.
  EXPECT_TRUE(MakeSettingsFolder(ini.string(), error)) << "an existing folder is fine";

  // A regular file named like the settings folder sits where the folder would go, so making the
  // folder must fail and fill error with the reported text.
  Touch(Root / "blocked/ostrel-ics");
  EXPECT_FALSE(MakeSettingsFolder((Root / "blocked/ostrel-ics/ostrel_ics.ini").string(), error));
  EXPECT_NE(error.find("Cannot make the settings folder"), std::string::npos) << error;
}

} // namespace
