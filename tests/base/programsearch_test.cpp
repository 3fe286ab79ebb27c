/*
 * Builds a temporary tree of small shell scripts, some of them not executable, and checks how
 * program names are resolved. FindOnSearchPath tries the PATH entries in order, then the extra
 * folders, and skips non-executable files and folders. ResolveProgramPath searches bare names on
 * PATH, joins relative paths to a base and keeps absolute paths. PATH is saved in SetUp and
 * restored in TearDown because one test overwrites it.
 */
#include "base/programsearch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Folders a, b, games with programs in them, some not executable.
class ProgramSearch : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer.
    std::string pattern = (fs::temp_directory_path() / "ostrel-search-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Root = pattern;
    for (const char *folder : {"a", "b", "games", "b/folder"})
      fs::create_directories(Root + "/" + folder);
    Program("a/plain", false);
    Program("a/both", true);
    Program("b/both", true);
    Program("b/plain", true);
    Program("b/onlyb", true);
    Program("games/stockfish", true);
    Program("games/onlyb", true);
    if (const char *path = std::getenv("PATH"))
      SavedPath = path;
  }
  void TearDown() override {
    ::setenv("PATH", SavedPath.c_str(), 1);
    fs::remove_all(Root);
  }
  void Program(const std::string &name, bool executable) {
    std::ofstream(Root + "/" + name) << "#!/bin/sh\n";
    // A non-executable file gets only read and write permission, so the search must pass over it.
    fs::permissions(Root + "/" + name, executable ? fs::perms::owner_all
                                                  : fs::perms::owner_read | fs::perms::owner_write);
  }
  std::string Root;
  std::string SavedPath;
};

TEST_F(ProgramSearch, BareNamesFollowPathThenTheExtraFolders) {
  const std::string a = Root + "/a", b = Root + "/b", games = Root + "/games";
  struct TCase {
    std::string Name, PathVariable, Found;
  };
  // A name that contains a slash is not searched at all. An empty PATH still reaches the extra
  // folders, and an empty name finds nothing.
  const TCase cases[] = {
      {"both", a + ":" + b, a + "/both"},
      {"both", b + ":" + a, b + "/both"},
      {"plain", a + ":" + b, b + "/plain"}, // not executable in a
      {"onlyb", a + ":" + b, b + "/onlyb"}, // PATH before the extra folders
      {"stockfish", a + ":" + b, games + "/stockfish"},
      {"stockfish", "", games + "/stockfish"},
      {"folder", b, ""}, // a folder is no program
      {"nowhere", a + "::" + b, ""},
      {"a/both", Root, ""},
      {"", a, ""},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(FindOnSearchPath(c.Name, c.PathVariable, {games}), c.Found)
        << c.Name << " in " << c.PathVariable;
}

TEST_F(ProgramSearch, SettingPathsResolveByTheirForm) {
  ::setenv("PATH", (Root + "/a:" + Root + "/b").c_str(), 1);
  struct TCase {
    std::string Path, Base, Resolved;
  };
  // A bare name is searched on PATH whatever the base. A relative path is joined to the base as
  // written: a "./" is kept, and a trailing slash on the base is not doubled. An absolute path
  // comes back unchanged.
  const TCase cases[] = {
      {"both", "/elsewhere", Root + "/a/both"},
      {"onlyb", "", Root + "/b/onlyb"},
      {"no-such-engine-anywhere", Root, ""},
      {"engines/fish", "/home/u/.config", "/home/u/.config/engines/fish"},
      {"./fish", "/opt/ostrel/", "/opt/ostrel/./fish"},
      {"/usr/bin/fish", "/home/u", "/usr/bin/fish"},
      {"", Root, ""},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(ResolveProgramPath(c.Path, c.Base), c.Resolved) << c.Path;
  EXPECT_EQ(GamesFolders(), (std::vector<std::string>{"/usr/games", "/usr/local/games"}));
}

} // namespace
